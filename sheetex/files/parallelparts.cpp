#include "parallelparts.h"

#include "entityalloc.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#include <sys/mman.h>
#endif

int UsableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return CPU_COUNT(&set);
#endif
    return static_cast<int>(std::thread::hardware_concurrency());
}

int PartWorkerCount(long long bytes) {
    if (bytes < TParallelRead::MinBytes)
        return 1;
    if (TParallelRead::Threads > 0)
        return TParallelRead::Threads;
    const long long parts = std::max(1LL, bytes / MinPartBytes);
    return static_cast<int>(std::min<long long>(std::min(UsableCores(), 8), parts));
}

// ---------------------------------------------------------------------------------------------

void TEntityRun::Push(TDrawObj* entity) {
    if (size_ == blocks_.size() * PerBlock) {
        blocks_.reserve(blocks_.size() + 1);
        blocks_.push_back(NewBlock());
    }
    blocks_[size_ / PerBlock][size_ % PerBlock] = entity;
    ++size_;
}

void TEntityRun::TruncateTo(std::size_t count) {
    while (size_ > count) {
        --size_;
        delete blocks_[size_ / PerBlock][size_ % PerBlock];
        if (size_ % PerBlock == 0) {
            FreeBlock(blocks_.back());
            blocks_.pop_back();
        }
    }
}

void TEntityRun::Free() {
    Take([](TDrawObj* entity) { delete entity; });
}

TDrawObj** TEntityRun::NewBlock() {
#if defined(__linux__)
    void* block =
        mmap(nullptr, BlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
#else
    void* block = std::malloc(BlockBytes);
    if (!block)
        throw std::bad_alloc();
#endif
    return static_cast<TDrawObj**>(block);
}

void TEntityRun::FreeBlock(TDrawObj** block) noexcept {
#if defined(__linux__)
    munmap(block, BlockBytes);
#else
    std::free(block);
#endif
}

// ---------------------------------------------------------------------------------------------

TPartWorkers::TPartWorkers(std::size_t parts, int threads,
                           std::function<void(std::size_t, TPartWorkers&)> read)
    : parts_(parts), read_(std::move(read)), partsRead_(parts, false) {
    auto work = [this] {
        TEntityArena arena;
        for (;;) {
            const std::size_t i = next_.fetch_add(1);
            if (i >= parts_ || Stopping())
                return;
            read_(i, *this);
            std::lock_guard<std::mutex> guard(lock_);
            partsRead_[i] = true;
            ++readCount_;
            finished_.notify_all();
        }
    };
    workers_.reserve(static_cast<std::size_t>(std::max(threads, 0)));
    for (int i = 0; i < threads; ++i) {
        try {
            workers_.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no further thread to be had: those there are take every part
        }
    }
    if (workers_.empty()) {
        // Not one: every part counts as read and found nothing, and the reader reads it all.
        std::fill(partsRead_.begin(), partsRead_.end(), true);
        readCount_ = parts_;
        next_ = parts_;
    }
}

TPartWorkers::~TPartWorkers() {
    stop_.store(true);
    for (std::thread& worker : workers_)
        worker.join();
}

void TPartWorkers::WaitFor(std::size_t i, const std::function<void()>& idle) {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        guard.unlock();
        idle();
        guard.lock();
        if (i < parts_ ? partsRead_[i] : readCount_ == parts_)
            return;
        finished_.wait_for(guard, std::chrono::milliseconds(50));
    }
}
