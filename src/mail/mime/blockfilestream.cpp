// GLib headers use "signals" as a name, which Qt defines as a keyword: include them first.
#include <gmime/gmime.h>

#include "mail/mime/blockfilestream.h"
#include "mail/mime/rawfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvo::mail {

namespace {

constexpr gssize BlockSize = 256 * 1024;

// A stream over a range of a file. The root stream owns the descriptor; its
// substreams (the parts' contents) share it, and GMime keeps the root alive
// while they are (each substream holds a reference to the stream it came
// from). Each stream has its own block, allocated on its first read.
struct BlockFileStream {
    GMimeStream parent;
    int fd;
    gboolean owner;
    gint64 fileSize;
    char *block;
    gint64 blockStart;
    gssize blockLength;
};

struct BlockFileStreamClass {
    GMimeStreamClass parent;
};

G_DEFINE_TYPE(BlockFileStream, block_file_stream, GMIME_TYPE_STREAM)

BlockFileStream *self(GMimeStream *stream)
{
    return reinterpret_cast<BlockFileStream *>(stream);
}

gint64 rangeEnd(GMimeStream *stream)
{
    const gint64 size = self(stream)->fileSize;
    return stream->bound_end == -1 ? size : std::min(stream->bound_end, size);
}

// Reads the block at position: its length, 0 at the end of the file, -1 on error.
ssize_t fillBlock(BlockFileStream *s, gint64 position)
{
    if (!s->block)
        s->block = static_cast<char *>(g_malloc(BlockSize));
    const ssize_t got = ssize_t(rawfile::readAt(s->fd, s->block, size_t(BlockSize), position));
    if (got > 0) {
        s->blockStart = position;
        s->blockLength = got;
    }
    return got;
}

ssize_t streamRead(GMimeStream *stream, char *buffer, size_t length)
{
    BlockFileStream *s = self(stream);
    const gint64 available = rangeEnd(stream) - stream->position;
    if (s->fd < 0)
        return -1;
    if (available <= 0 || length == 0)
        return 0;
    const bool inBlock =
        stream->position >= s->blockStart && stream->position < s->blockStart + s->blockLength;
    if (!inBlock) {
        if (const ssize_t got = fillBlock(s, stream->position); got <= 0)
            return got;
    }
    const gint64 offset = stream->position - s->blockStart;
    const size_t taken = size_t(std::min({gint64(length), available, gint64(s->blockLength) - offset}));
    std::memcpy(buffer, s->block + offset, taken);
    stream->position += gint64(taken);
    return ssize_t(taken);
}

ssize_t streamWrite(GMimeStream *, const char *, size_t)
{
    errno = EBADF;
    return -1;
}

int streamFlush(GMimeStream *)
{
    return 0;
}

int streamClose(GMimeStream *stream)
{
    BlockFileStream *s = self(stream);
    if (s->owner && s->fd >= 0)
        rawfile::close(s->fd);
    s->fd = -1;
    return 0;
}

gboolean streamEos(GMimeStream *stream)
{
    return stream->position >= rangeEnd(stream);
}

int streamReset(GMimeStream *)
{
    return 0; // the caller moves the position back to the range's start
}

gint64 streamSeek(GMimeStream *stream, gint64 offset, GMimeSeekWhence whence)
{
    gint64 target = offset;
    if (whence == GMIME_STREAM_SEEK_SET)
        target += stream->bound_start;
    else if (whence == GMIME_STREAM_SEEK_CUR)
        target += stream->position;
    else
        target += rangeEnd(stream);
    if (target < stream->bound_start || (stream->bound_end != -1 && target > stream->bound_end)) {
        errno = EINVAL;
        return -1;
    }
    stream->position = target;
    return target;
}

gint64 streamTell(GMimeStream *stream)
{
    return stream->position;
}

gint64 streamLength(GMimeStream *stream)
{
    return rangeEnd(stream) - stream->bound_start;
}

GMimeStream *newStream(int fd, gboolean owner, gint64 fileSize, gint64 start, gint64 end)
{
    auto *s = static_cast<BlockFileStream *>(g_object_new(block_file_stream_get_type(), nullptr));
    s->fd = fd;
    s->owner = owner;
    s->fileSize = fileSize;
    g_mime_stream_construct(GMIME_STREAM(s), start, end);
    return GMIME_STREAM(s);
}

GMimeStream *streamSubstream(GMimeStream *stream, gint64 start, gint64 end)
{
    const BlockFileStream *s = self(stream);
    return newStream(s->fd, FALSE, s->fileSize, start, end);
}

void streamFinalize(GObject *object)
{
    BlockFileStream *s = self(GMIME_STREAM(object));
    streamClose(GMIME_STREAM(object));
    g_free(s->block);
    G_OBJECT_CLASS(block_file_stream_parent_class)->finalize(object);
}

void block_file_stream_init(BlockFileStream *s)
{
    s->fd = -1;
    s->blockStart = -1;
}

void block_file_stream_class_init(BlockFileStreamClass *klass)
{
    G_OBJECT_CLASS(klass)->finalize = streamFinalize;
    GMimeStreamClass *stream = GMIME_STREAM_CLASS(klass);
    stream->read = streamRead;
    stream->write = streamWrite;
    stream->flush = streamFlush;
    stream->close = streamClose;
    stream->eos = streamEos;
    stream->reset = streamReset;
    stream->seek = streamSeek;
    stream->tell = streamTell;
    stream->length = streamLength;
    stream->substream = streamSubstream;
}

} // namespace

GMimeStream *openBlockFileStream(int fd)
{
    const std::int64_t size = rawfile::size(fd);
    if (size < 0)
        return nullptr;
    return newStream(fd, TRUE, gint64(size), 0, -1);
}

} // namespace orvo::mail
