#pragma once

#include <string>
#include <vector>

namespace folvane {

// Checks detached CMS / PKCS #7 signatures (adbe.pkcs7.detached) with OpenSSL: the signature
// over the signed bytes with the signer's own certificate, carried in the signature. Whether
// that certificate is trusted is not judged.
class FzCmsVerifier {
public:
    // The parts of the signer certificate's subject.
    struct Signer {
        std::string commonName;
        std::string organization;
        std::string organizationalUnit;
        std::string email;
        std::string country;
    };

    // True only when the DER signature parses, names a signer whose certificate it carries,
    // and that signer's signature (and message digest) matches data.
    static bool Verify(const std::vector<unsigned char>& signature, const std::vector<unsigned char>& data);
    // The subject of the first signer's certificate; false when there is none.
    static bool GetSigner(const std::vector<unsigned char>& signature, Signer& signer);
};

} // namespace folvane
