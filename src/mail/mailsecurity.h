#pragma once

#include <QByteArray>

namespace orvo::mail {

// How a mail client protects the connection and the password.
struct MailSecurity {
    // Encrypt from the first byte even on a port that is not 995 or 465.
    bool implicitTls = false;
    // Send the password over an unencrypted connection to a host outside
    // loopback. Off unless the user explicitly allows it for an account.
    bool allowPlainPassword = false;
    // Trusted in addition to the system's trust store (a private CA): PEM
    // text, one or more certificates.
    QByteArray extraCaCertificates;
};

// The well-known implicit-TLS ports of POP3 and SMTP submission.
inline bool isImplicitTlsPort(int port)
{
    return port == 995 || port == 465;
}

// Whether a password may go over this connection.
inline bool passwordAllowed(bool encrypted, bool loopback, const MailSecurity &security)
{
    return encrypted || loopback || security.allowPlainPassword;
}

} // namespace orvo::mail
