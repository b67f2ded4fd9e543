// The lock that the writers of one log file share, held by another thread as another process
// would hold it.
#include "platform/Native.h"
#include "platform/SharedLogFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

namespace taxlink {
namespace {

using Clock = std::chrono::steady_clock;

std::wstring SomeLogFile() {
    std::random_device random;
    return L"C:\\taxlink-lock-test-" + std::to_wstring(random()) + L".txt";
}

// A holder that keeps the lock until told to let go: a wait gives up at its bound, a try at once,
// and the lock is had again once the holder lets go.
TEST(SharedLogFileLock, AHolderIsWaitedForOnlyUpToTheBound) {
    const std::wstring path = SomeLogFile();
    const auto holderFile = native::SharedLogFile().Open(path);
    const auto file = native::SharedLogFile().Open(path);
    ASSERT_TRUE(holderFile && file);
    ProcessLock* const holderLock = &holderFile->Lock();
    ProcessLock* const lock = &file->Lock();
    std::mutex guard;
    std::condition_variable changed;
    bool held = false;
    bool letGo = false;
    std::thread holder([&] {
        ASSERT_TRUE(holderLock->Acquire(kLogLockBound));
        std::unique_lock<std::mutex> hold(guard);
        held = true;
        changed.notify_all();
        changed.wait(hold, [&] { return letGo; });
        holderLock->Release();
    });
    {
        std::unique_lock<std::mutex> wait(guard);
        changed.wait(wait, [&] { return held; });
    }
    const auto began = Clock::now();
    EXPECT_FALSE(lock->Acquire(kLogLockBound));
    const auto firstGaveUp = Clock::now();
    EXPECT_GE(firstGaveUp - began, std::chrono::seconds(1));
    EXPECT_FALSE(lock->Acquire(std::chrono::milliseconds(0)));
    EXPECT_LT(Clock::now() - firstGaveUp, std::chrono::seconds(1));
    {
        const std::lock_guard<std::mutex> release(guard);
        letGo = true;
    }
    changed.notify_all();
    holder.join();
    EXPECT_TRUE(lock->Acquire(kLogLockBound));
    lock->Release();
    EXPECT_TRUE(lock->Acquire(std::chrono::milliseconds(0))); // free again: a try takes it
    lock->Release();
}

// A holder that ends without letting go abandons the lock; the next writer takes it over.
TEST(SharedLogFileLock, AnAbandonedLockIsTakenOver) {
    const std::wstring path = SomeLogFile();
    const auto holderFile = native::SharedLogFile().Open(path);
    const auto file = native::SharedLogFile().Open(path);
    ASSERT_TRUE(holderFile && file);
    std::thread([&] { ASSERT_TRUE(holderFile->Lock().Acquire(kLogLockBound)); }).join();
    ProcessLock* const lock = &file->Lock();
    const auto began = Clock::now();
    EXPECT_TRUE(lock->Acquire(kLogLockBound));
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(1));
    lock->Release();
}

} // namespace
} // namespace taxlink
