/* Makes the Wine prefix of the Windows tests trust the test mail servers'
 * own certificate authority, as a company's machines trust its own: Schannel
 * checks a server only against the system's store.
 * Usage: trust-ca.exe CA.pem */
#include <windows.h>
#include <wincrypt.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: trust-ca CA.pem\n");
        return 2;
    }
    FILE *file = fopen(argv[1], "rb");
    if (!file) {
        fprintf(stderr, "trust-ca: cannot open %s\n", argv[1]);
        return 1;
    }
    static char pem[65536];
    const size_t size = fread(pem, 1, sizeof pem - 1, file);
    fclose(file);
    static BYTE der[65536];
    DWORD derSize = sizeof der;
    if (!CryptStringToBinaryA(pem, (DWORD)size, CRYPT_STRING_BASE64HEADER, der, &derSize, NULL, NULL)) {
        fprintf(stderr, "trust-ca: %s is no PEM certificate\n", argv[1]);
        return 1;
    }
    if (!CertAddEncodedCertificateToSystemStoreA("Root", der, derSize)) {
        fprintf(stderr, "trust-ca: the Root store refused the certificate (%lu)\n", GetLastError());
        return 1;
    }
    return 0;
}
