#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO (named pipe) at `path`, for the lifetime of the object. Opening one for reading waits
// until something opens it for writing, so code that wrongly reads it would hang the test. A
// guard thread ends any such wait once `releaseAfter` has passed, by opening the FIFO for writing,
// and remembers that it had to: the test goes on and reports the fault.
class ScopedFifo
{
public:
    explicit ScopedFifo(const juce::File& path, std::chrono::seconds releaseAfter = std::chrono::seconds(30))
        : file(path), made(::mkfifo(path.getFullPathName().toRawUTF8(), 0644) == 0),
          guard([this, releaseAfter] { releaseWaitingReaders(releaseAfter); })
    {
    }

    ~ScopedFifo()
    {
        {
            const std::scoped_lock lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        guard.join();
        if (made)
            ::unlink(file.getFullPathName().toRawUTF8());
    }

    ScopedFifo(const ScopedFifo&) = delete;
    ScopedFifo& operator=(const ScopedFifo&) = delete;

    bool created() const noexcept { return made; }
    // True when something was still waiting to read the FIFO after `releaseAfter`.
    bool releasedAWaitingReader() const noexcept { return released; }

private:
    void releaseWaitingReaders(std::chrono::seconds releaseAfter)
    {
        std::unique_lock lock(mutex);
        if (!made || wake.wait_for(lock, releaseAfter, [this] { return stopping; }))
            return;
        // Opening for writing without blocking works only while a reader has it open.
        while (!wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping; }))
        {
            const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
            {
                released = true;
                ::close(fd);
            }
        }
    }

    const juce::File file;
    const bool made;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<bool> released{false};
    std::thread guard;
};
