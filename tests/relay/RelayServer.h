#pragma once
// The loopback relay of the stand-in real-time SDK: carries logins, channel
// joins and leaves, channel and peer messages, data-stream packets and video
// frames between SDK clients in separate processes. One thread, poll(2),
// non-blocking sockets, plain C++ like the SDK it serves. It keeps nothing
// across restarts: the clients log in and join again.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "rtsdk/MediaToken.h"
#include "rtsdk/RelayFrame.h"

class RelayServer
{
public:
    /** Past this much unsent output, video frames for that connection are
     *  skipped; past kMaxOutput the connection is closed (a reader that
     *  does not read must not grow the relay without bound). */
    static constexpr size_t kFrameSkipOutput = 8u << 20;
    static constexpr size_t kMaxOutput = 64u << 20;

    RelayServer();
    ~RelayServer();
    RelayServer(const RelayServer &) = delete;
    RelayServer &operator=(const RelayServer &) = delete;

    /** Listens on 127.0.0.1:port (0: any free port); false when it cannot. */
    bool listen(uint16_t port);
    uint16_t port() const { return mPort; }
    /** Serves until stop(); call it on one thread only. */
    void run();
    /** Any thread; run() returns soon after. */
    void stop();
    /** Set before run(): called on the relay's thread with one line per
     *  login, logout, channel join and leave, and media join and leave. */
    void setEventLog(std::function<void(const std::string &)> log) { mEventLog = std::move(log); }
    /** Before run(): a login of userId is held unanswered, with whatever its
     *  connection sends after it, until admit(userId), so that a test can
     *  choose who of a class is back first after a restart. */
    void hold(const std::string &userId) { mHeld.insert(userId); }
    /** Any thread: lets the held logins of userId in, and later ones. */
    void admit(const std::string &userId);
    /** Before run(): a media join needs a token issued under `secret` for
     *  its uid and channel (rtsdk/MediaToken.h), as the service that hands
     *  them out and the media service agree; any other is refused, and the
     *  event log says so. Empty: any token joins. */
    void requireMediaTokens(const std::string &secret) { mTokenSecret = secret; }
    /** Before run(): a login needs a token issued under `secret` for its
     *  user id (rtsdk::issueMessageToken), as the service that hands them
     *  out with the course and the message service agree; any other is
     *  refused, and the event log says so. Empty: any token logs in. */
    void requireMessageTokens(const std::string &secret) { mLoginSecret = secret; }
    /** Before run(): a token admits only while it is of its key's current
     *  entry as counted in `folder` (rtsdk::TokenEntries), where the service
     *  that issues tokens per entry counts them; an earlier one is refused
     *  like any other. Empty: a token of any entry admits. */
    void requireCurrentEntries(const std::string &folder) { mEntries = rtsdk::TokenEntries(folder); }

private:
    struct Connection
    {
        int fd = -1;
        rtsdk::RelayFrameReader reader;
        std::string output;
        size_t written = 0;
        bool closing = false;
        // Message side.
        std::string userId; // "" before a login
        // Media side.
        std::string rtcChannel;
        uint32_t uid = 0;
        std::string secret;
        std::string mode;
        bool sendsAudio = true;
        bool sendsVideo = true;
        bool inRtc = false;
        // A held login and what came after it, handled at its admission.
        bool held = false;
        std::vector<rtsdk::RelayFrame> parked;
    };
    using ConnectionPtr = std::shared_ptr<Connection>;

    void accept();
    void readFrom(const ConnectionPtr &c);
    void writeTo(Connection &c);
    void close(const ConnectionPtr &c);
    void handle(const ConnectionPtr &c, const rtsdk::RelayFrame &frame);
    void send(Connection &c, const rtsdk::RelayFrame &frame);
    size_t unsent(const Connection &c) const { return c.output.size() - c.written; }

    // Message side.
    void login(const ConnectionPtr &c, const std::string &userId, const std::string &token);
    void endSession(Connection &c);
    void join(Connection &c, const std::string &channel);
    void leave(Connection &c, const std::string &channel);
    void channelMessage(Connection &c, const rtsdk::RelayFrame &frame);
    void peerMessage(Connection &c, const rtsdk::RelayFrame &frame);
    Connection *sessionOf(const std::string &userId) const;

    // Media side.
    void rtcJoin(Connection &c, const rtsdk::RelayFrame &frame);
    void rtcLeave(Connection &c, int reason);
    /** The others in c's media channel that hear c. */
    std::vector<Connection *> hearers(const Connection &c) const;
    void logEvent(const std::string &line) const;
    /** On the relay's thread: handles the parked frames of admitted logins. */
    void admitHeld();

    int mListenFd = -1;
    int mWakeFd = -1;
    uint16_t mPort = 0;
    std::atomic<bool> mStop { false };
    std::map<int, ConnectionPtr> mConnections;
    std::map<std::string, Connection *> mSessions;
    std::map<std::string, std::vector<std::string>> mChannels; // members in join order
    std::map<std::string, std::map<uint32_t, Connection *>> mRtcChannels;
    uint32_t mNextUid = 100000;
    std::string mTokenSecret;
    std::string mLoginSecret;
    rtsdk::TokenEntries mEntries;
    std::function<void(const std::string &)> mEventLog;
    std::set<std::string> mHeld; // relay thread
    std::mutex mAdmitMutex;
    std::vector<std::string> mAdmitted; // under mAdmitMutex
};
