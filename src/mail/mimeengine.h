#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

namespace orvo::mail {

// One leaf part of a parsed mail, as the MIME parser sees it.
struct MimePart {
    QByteArray mimeType;       // "type/subtype", empty when unknown
    QByteArray rawContentType; // the raw header values, still encoded
    QByteArray rawDisposition;
    bool isText = true;
    bool markedAttachment = false;
};

// A parsed mail: its raw headers and its leaf parts, whose decoded bytes are
// read piece by piece. Readable from one thread at a time.
class MimeDocument {
public:
    virtual ~MimeDocument() = default;
    // The raw (undecoded, trimmed) value of a top-level header.
    virtual QByteArray rawHeader(const char *name) const = 0;
    virtual int partCount() const = 0;
    virtual MimePart part(int index) const = 0;
    virtual Status readPart(int index,
                            const std::function<Status(const QByteArray &piece)> &consume) const = 0;
};

// The MIME parser. It lives in a module so that its library is loaded only
// when the first mail is read; it only parses, all decoding rules of the
// mail layer stay with the mail layer.
class MimeEngine {
public:
    virtual ~MimeEngine() = default;
    virtual Result<std::shared_ptr<MimeDocument>> parseBytes(const QByteArray &message) = 0;
    // The document keeps the file open until it is released.
    virtual Result<std::shared_ptr<MimeDocument>> parseFile(const QString &path) = 0;
    // An unfolded Date header value as a moment; invalid when unreadable.
    virtual QDateTime decodeDate(const QByteArray &value) = 0;
};

// The engine: the one installed, else the module "orvo_mime" loaded on first use.
Result<MimeEngine *> mimeEngine();
// Programs that link the engine in (fuzzing, benchmarks) install it here.
void installMimeEngine(MimeEngine *engine);

} // namespace orvo::mail

#define OrvoMimeEngine_iid "org.orvo.MimeEngine/1"
Q_DECLARE_INTERFACE(orvo::mail::MimeEngine, OrvoMimeEngine_iid)
