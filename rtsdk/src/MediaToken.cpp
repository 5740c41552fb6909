#include "rtsdk/MediaToken.h"

extern "C" {
#include <libavutil/hmac.h>
}

#include <cstdio>

namespace rtsdk {

namespace {

constexpr const char *kPrefix = "vmt1.";
constexpr const char *kMessagePrefix = "vrt1.";
constexpr int kDigestBytes = 32;

std::string digestHex(const std::string &secret, const std::string &signedText)
{
    uint8_t digest[kDigestBytes] = {};
    AVHMAC *hmac = av_hmac_alloc(AV_HMAC_SHA256);
    if (!hmac)
        return std::string();
    const int size = av_hmac_calc(hmac, reinterpret_cast<const uint8_t *>(signedText.data()),
                                  unsigned(signedText.size()), reinterpret_cast<const uint8_t *>(secret.data()),
                                  unsigned(secret.size()), digest, sizeof digest);
    av_hmac_free(hmac);
    if (size != kDigestBytes)
        return std::string();
    std::string hex;
    char pair[3];
    for (uint8_t byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

} // namespace

std::string issueMediaToken(const std::string &secret, const std::string &channel, uint32_t uid)
{
    return kPrefix + std::to_string(uid) + "." + digestHex(secret, channel + "/" + std::to_string(uid));
}

namespace {

bool sameToken(const std::string &token, const std::string &expected)
{
    // No digest (the HMAC failed) admits nothing.
    if (token.size() != expected.size() || expected.size() < 2 * kDigestBytes)
        return false;
    // Every byte compared, whatever differs first.
    unsigned char differs = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        differs |= static_cast<unsigned char>(token[i] ^ expected[i]);
    return differs == 0;
}

} // namespace

bool mediaTokenAdmits(const std::string &secret, const std::string &token, const std::string &channel, uint32_t uid)
{
    return !secret.empty() && sameToken(token, issueMediaToken(secret, channel, uid));
}

std::string issueMessageToken(const std::string &secret, const std::string &userId)
{
    // The signed text ends in "/", a media token's in a digit: neither
    // digest stands for the other.
    const std::string digest = digestHex(secret, "rtm-login:" + userId + "/");
    return digest.empty() ? std::string() : kMessagePrefix + digest;
}

bool messageTokenAdmits(const std::string &secret, const std::string &token, const std::string &userId)
{
    return !secret.empty() && !userId.empty() && sameToken(token, issueMessageToken(secret, userId));
}

} // namespace rtsdk
