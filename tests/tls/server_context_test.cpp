/*
 * Tests that ServerContext::Make turns only a usable certificate chain and matching key into a
 * context, and that ServerContextFor hands out one shared context per identity object. Identities
 * come from test::MakeTestIdentity; the refusal rows build a TlsIdentity by hand from empty text,
 * non-PEM text, or a chain paired with the wrong or no key.
 */
#include "tls/server_context.h"

#include <gtest/gtest.h>

#include "support/test_identity.h"

namespace lf::tls {
namespace {

TEST(ServerContextTest, AnIdentityThatCannotBeServedMakesNoContext) {
    std::shared_ptr<const TlsIdentity> good = test::MakeTestIdentity();
    std::shared_ptr<const TlsIdentity> other = test::MakeTestIdentity();
    struct Row {
        const char* description;
        std::string chain;
        std::string key;
    };
    const Row rows[] = {
        {"nothing", "", ""},
        {"no PEM", "certificate", "key"},
        {"the key of another certificate", good->certificateChainPem, other->privateKeyPem},
        {"a certificate without its key", good->certificateChainPem, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        TlsIdentity identity;
        identity.certificateChainPem = row.chain;
        identity.privateKeyPem = row.key;
        // Each bad pairing must yield no context rather than a half-configured one.
        EXPECT_EQ(ServerContext::Make(identity), nullptr);
    }
    // The good identity does make a context, so the refusals above come from the row contents.
    EXPECT_NE(ServerContext::Make(*good), nullptr);
}

TEST(ServerContextTest, OneContextPerIdentityWhileItLives) {
    std::shared_ptr<const TlsIdentity> first = test::MakeTestIdentity();
    // Looked up by the identity object the shared pointer holds.
    std::shared_ptr<ServerContext> made = ServerContextFor(first);
    ASSERT_NE(made, nullptr);
    // A second request for the same identity returns the very same context object.
    EXPECT_EQ(ServerContextFor(first), made);
    // One published later gets its own.
    std::shared_ptr<const TlsIdentity> second = test::MakeTestIdentity();
    std::shared_ptr<ServerContext> next = ServerContextFor(second);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, made);
    // No identity gives no context.
    EXPECT_EQ(ServerContextFor(nullptr), nullptr);
}

}  // namespace
}  // namespace lf::tls
