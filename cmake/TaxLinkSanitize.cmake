# AddressSanitizer and UndefinedBehaviorSanitizer for every target; any undefined behaviour
# ends the process, so a test cannot pass over a report.
set(TAXLINK_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
                           -fno-omit-frame-pointer)
add_compile_options(${TAXLINK_SANITIZE_FLAGS})
add_link_options(-fsanitize=address,undefined)
