// CreateFolderTree making ten missing levels against what `mkdir -p` does (mkdir on every
// component from the top, an existing one taken as it is), and for a folder that is there
// already, as at every start, against one mkdir. In a folder of the memory file system when
// there is one (/dev/shm), else the temporary folder; the levels are removed between the
// iterations with the timer paused. Prints the ratios at the end. Each missing level below the
// first costs a refused mkdir on the way up as well, where mkdir -p pays one for each level
// above instead; the course that looked at every parent first ran at 2.9 times mkdir -p.
#include "filesystem/Folders.h"
#include "platform/Native.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLevels = 10;

class Base {
  public:
    Base() {
        const std::filesystem::path root = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (root / "folders-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
        std::string level = path_;
        for (int i = 0; i < kLevels; ++i) {
            level += "/level" + std::to_string(i);
            levels_.push_back(level);
        }
    }
    ~Base() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }
    const std::vector<std::string>& Levels() const { return levels_; }
    void RemoveLevels() const {
        for (auto level = levels_.rbegin(); level != levels_.rend(); ++level)
            rmdir(level->c_str());
    }

  private:
    std::string path_;
    std::vector<std::string> levels_;
};

const Base& TheBase() {
    static const Base base;
    return base;
}

void BM_CreateFolderTreeTenLevels(benchmark::State& state) {
    const Base& base = TheBase();
    taxlink::FileSystemApi& fileSystem = taxlink::native::FileSystem();
    for (auto _ : state) {
        if (!taxlink::CreateFolderTree(base.Levels().back().c_str(), fileSystem))
            state.SkipWithError("CreateFolderTree failed");
        state.PauseTiming();
        base.RemoveLevels();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateFolderTreeTenLevels);

// mkdir -p: every component from the top, the existing ones included.
void BM_MkdirParentsTenLevels(benchmark::State& state) {
    const Base& base = TheBase();
    std::vector<std::string> components;
    for (std::string::size_type slash = base.Path().find('/', 1); slash != std::string::npos;
         slash = base.Path().find('/', slash + 1))
        components.push_back(base.Path().substr(0, slash));
    components.push_back(base.Path());
    for (const std::string& level : base.Levels())
        components.push_back(level);
    for (auto _ : state) {
        for (const std::string& component : components)
            if (mkdir(component.c_str(), 0700) != 0 && errno != EEXIST)
                state.SkipWithError("mkdir failed");
        state.PauseTiming();
        base.RemoveLevels();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MkdirParentsTenLevels);

void BM_CreateFolderTreeThere(benchmark::State& state) {
    const std::string& path = TheBase().Path();
    taxlink::FileSystemApi& fileSystem = taxlink::native::FileSystem();
    for (auto _ : state)
        benchmark::DoNotOptimize(taxlink::CreateFolderTree(path.c_str(), fileSystem));
}
BENCHMARK(BM_CreateFolderTreeThere);

void BM_MkdirThere(benchmark::State& state) {
    const std::string& path = TheBase().Path();
    for (auto _ : state)
        benchmark::DoNotOptimize(mkdir(path.c_str(), 0700));
}
BENCHMARK(BM_MkdirThere);

} // namespace

int main(int argc, char** argv) {
    return taxlink::bench::RunWithRatios(
        argc, argv,
        {{"CreateFolderTree, ten missing levels / mkdir -p", "BM_CreateFolderTreeTenLevels",
          "BM_MkdirParentsTenLevels", 2.0},
         {"CreateFolderTree, folder there / one mkdir", "BM_CreateFolderTreeThere", "BM_MkdirThere",
          1.5}});
}
