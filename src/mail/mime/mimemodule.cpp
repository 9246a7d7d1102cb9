// The MIME module: the GMime parser behind the mail layer's MimeEngine.
#include "mail/mime/gmimeengine.h"

#include <QObject>

namespace orvo::mail {

// A Qt plugin exposing the MimeEngine interface, so the mail layer can load the parser at run
// time; each of its calls goes to the single gmimeEngine() instance.
class MimeModule : public QObject, public MimeEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OrvoMimeEngine_iid)
    Q_INTERFACES(orvo::mail::MimeEngine)

public:
    Result<std::shared_ptr<MimeDocument>> parseBytes(const QByteArray &message) override
    {
        return gmimeEngine().parseBytes(message);
    }
    Result<std::shared_ptr<MimeDocument>> parseFile(const QString &path) override
    {
        return gmimeEngine().parseFile(path);
    }
    QDateTime decodeDate(const QByteArray &value) override { return gmimeEngine().decodeDate(value); }
};

} // namespace orvo::mail

#include "mimemodule.moc"
