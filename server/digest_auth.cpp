#include "server/digest_auth.h"

namespace lf {

DigestAuthenticator::DigestAuthenticator() = default;

AuthCheck DigestAuthenticator::Authenticate(const Request&, std::string_view,
                                            const ServingOptions&) const {
    AuthCheck check;
    check.accepted = true;
    return check;
}

}  // namespace lf
