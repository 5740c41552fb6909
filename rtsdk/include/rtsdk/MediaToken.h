#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace rtsdk {

/** What joinChannel answers when the token does not admit the join. */
constexpr int kErrInvalidToken = -110;

/** Tokens that last one class entry, as a service hands them out that
 *  issues them per entry: every issue for a key (a media channel and
 *  number, a message login) is that key's next entry, and a token of an
 *  earlier entry no longer admits. The entries are counted in a folder that
 *  the issuing service and the checking services share, in one process or
 *  several: one small file per key, replaced whole. Made without a folder
 *  it counts nothing, and a token of any entry admits. */
class TokenEntries
{
public:
    TokenEntries() = default;
    explicit TokenEntries(std::string folder)
        : mFolder(std::move(folder))
    {
    }
    bool counts() const { return !mFolder.empty(); }
    /** The next entry of `key` (the first is 1), kept for the checks; 0
     *  when it could not be kept or nothing is counted. */
    unsigned issue(const std::string &key) const;
    /** The entry of `key` issued last; 0 before the first. */
    unsigned current(const std::string &key) const;

    static std::string mediaKey(const std::string &channel, uint32_t uid);
    static std::string messageKey(const std::string &userId);

private:
    std::string fileOf(const std::string &key) const;
    std::string mFolder;
};

/** The media channel's ticket, as the tutoring service hands it to a user:
 *  "vmt1.<uid>.<64 hex digits>", the digits an HMAC-SHA-256 of
 *  "<channel>/<uid>" under the secret that service shares with the media
 *  channel. It admits that one number to that one channel. One of an entry
 *  (TokenEntries) reads "vmt1.<uid>.<entry>.<64 hex digits>" and signs
 *  "<channel>/<uid>@<entry>". */
std::string issueMediaToken(const std::string &secret, const std::string &channel, uint32_t uid, unsigned entry = 0);

/** Whether the token was issued under `secret` for `uid` in `channel`, and
 *  is of that key's current entry where `entries` counts them. */
bool mediaTokenAdmits(const std::string &secret, const std::string &token, const std::string &channel, uint32_t uid,
                      const TokenEntries &entries = TokenEntries());

/** The message channel's login ticket the tutoring service hands a user
 *  with the course ("rtm_token"): "vrt1.<64 hex digits>", an HMAC-SHA-256
 *  under the same shared secret of that one login id ("<uid>_rtm"). One of
 *  an entry reads "vrt1.<entry>.<64 hex digits>". */
std::string issueMessageToken(const std::string &secret, const std::string &userId, unsigned entry = 0);

/** Whether the token was issued under `secret` for the login id `userId`,
 *  and is of its current entry where `entries` counts them. */
bool messageTokenAdmits(const std::string &secret, const std::string &token, const std::string &userId,
                        const TokenEntries &entries = TokenEntries());

} // namespace rtsdk
