#pragma once
// Sets how large a section the readers read on several threads, and with how many, for one test,
// and puts the settings back.

#include "parallelparts.h"

class TParallelSetting {
public:
    TParallelSetting(long long bytes, int threads)
        : bytes_(TParallelRead::MinBytes), threads_(TParallelRead::Threads) {
        TParallelRead::MinBytes = bytes;
        TParallelRead::Threads = threads;
    }
    ~TParallelSetting() {
        TParallelRead::MinBytes = bytes_;
        TParallelRead::Threads = threads_;
    }
    TParallelSetting(const TParallelSetting&) = delete;
    TParallelSetting& operator=(const TParallelSetting&) = delete;

private:
    long long bytes_;
    int threads_;
};
