#include "rtsdk/MediaToken.h"

extern "C" {
#include <libavutil/hmac.h>
}

#include <cstdio>
#include <mutex>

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

// A positive decimal number as written by std::to_string; 0 for anything else.
unsigned entryNumber(const std::string &text)
{
    if (text.empty() || text.size() > 9 || text[0] == '0')
        return 0;
    unsigned n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + unsigned(c - '0');
    }
    return n;
}

// The entry a token names: the field before its digest when it has the
// fields of a token of an entry (`dotsWithEntry` dots); 0 otherwise.
unsigned entryOf(const std::string &token, size_t dotsWithEntry)
{
    size_t dots = 0;
    for (char c : token)
        dots += c == '.' ? 1 : 0;
    if (dots != dotsWithEntry)
        return 0;
    const size_t last = token.rfind('.');
    const size_t before = token.rfind('.', last - 1);
    return entryNumber(token.substr(before + 1, last - before - 1));
}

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

// A token of an entry admits while it is its key's current one.
bool currentEntry(const TokenEntries &entries, const std::string &key, unsigned entry)
{
    return !entries.counts() || entry >= entries.current(key);
}

} // namespace

std::string TokenEntries::mediaKey(const std::string &channel, uint32_t uid)
{
    return "media:" + channel + "/" + std::to_string(uid);
}

std::string TokenEntries::messageKey(const std::string &userId)
{
    return "login:" + userId;
}

std::string TokenEntries::fileOf(const std::string &key) const
{
    // Keys are any text: the file is named by their bytes in hex.
    std::string name;
    char pair[3];
    for (unsigned char byte : key) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        name += pair;
    }
    return mFolder + "/" + name;
}

unsigned TokenEntries::current(const std::string &key) const
{
    if (!counts())
        return 0;
    std::FILE *file = std::fopen(fileOf(key).c_str(), "rb");
    if (!file)
        return 0;
    char text[16] = {};
    const size_t read = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    return entryNumber(std::string(text, read));
}

unsigned TokenEntries::issue(const std::string &key) const
{
    if (!counts())
        return 0;
    // One issuer at a time in this process; the service is the only one.
    static std::mutex issuing;
    std::lock_guard<std::mutex> lock(issuing);
    const unsigned next = current(key) + 1;
    const std::string path = fileOf(key);
    const std::string part = path + ".part";
    std::FILE *file = std::fopen(part.c_str(), "wb");
    if (!file)
        return 0;
    const std::string text = std::to_string(next);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return 0;
    }
    return next;
}

std::string issueMediaToken(const std::string &secret, const std::string &channel, uint32_t uid, unsigned entry)
{
    const std::string number = std::to_string(uid);
    if (entry == 0)
        return kPrefix + number + "." + digestHex(secret, channel + "/" + number);
    const std::string entryText = std::to_string(entry);
    return kPrefix + number + "." + entryText + "." + digestHex(secret, channel + "/" + number + "@" + entryText);
}

bool mediaTokenAdmits(const std::string &secret, const std::string &token, const std::string &channel, uint32_t uid,
                      const TokenEntries &entries)
{
    const unsigned entry = entryOf(token, 3);
    return !secret.empty() && sameToken(token, issueMediaToken(secret, channel, uid, entry))
           && currentEntry(entries, TokenEntries::mediaKey(channel, uid), entry);
}

std::string issueMessageToken(const std::string &secret, const std::string &userId, unsigned entry)
{
    // The signed text ends in "/", or "@" and the entry after it; a media
    // token's in its number: neither digest stands for the other.
    const std::string entryText = entry == 0 ? std::string() : std::to_string(entry);
    const std::string digest =
        digestHex(secret, "rtm-login:" + userId + "/" + (entry == 0 ? std::string() : "@" + entryText));
    if (digest.empty())
        return std::string();
    return kMessagePrefix + (entry == 0 ? std::string() : entryText + ".") + digest;
}

bool messageTokenAdmits(const std::string &secret, const std::string &token, const std::string &userId,
                        const TokenEntries &entries)
{
    const unsigned entry = entryOf(token, 2);
    return !secret.empty() && !userId.empty() && sameToken(token, issueMessageToken(secret, userId, entry))
           && currentEntry(entries, TokenEntries::messageKey(userId), entry);
}

} // namespace rtsdk
