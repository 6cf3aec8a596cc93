#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace media {

// Where the box reader gets its bytes: a file opened read-only or a buffer in memory. Every read
// is checked against the size; a read that does not fit fails instead of returning short data.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Reads exactly `length` bytes at `offset`; false when they are not all there.
    virtual bool readAt(std::uint64_t offset, char *destination, std::uint64_t length) const = 0;

    // The bytes [offset, offset + length) or an empty result with `ok` false.
    QByteArray read(std::uint64_t offset, std::uint64_t length, bool *ok) const;
};

class FileByteSource final : public ByteSource {
public:
    // None when the file cannot be opened for reading; `error` says why.
    static std::unique_ptr<FileByteSource> open(const QString &path, QString *error);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource &) = delete;
    FileByteSource &operator=(const FileByteSource &) = delete;

    std::uint64_t size() const override { return size_; }
    bool readAt(std::uint64_t offset, char *destination, std::uint64_t length) const override;
    int descriptor() const { return fd_; }

private:
    FileByteSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(QByteArray bytes) : bytes_(std::move(bytes)) {}
    // A view of bytes the caller keeps alive (the fuzz target's input).
    MemoryByteSource(const char *data, std::uint64_t size) : view_(data), viewSize_(size) {}

    std::uint64_t size() const override;
    bool readAt(std::uint64_t offset, char *destination, std::uint64_t length) const override;

private:
    QByteArray bytes_;
    const char *view_ = nullptr;
    std::uint64_t viewSize_ = 0;
};

} // namespace media
