/*
 * Writes the classroom snapshot as one line of text and rebuilds it from that line. A single table
 * drives both directions for the plain numbers and flags, so they cannot drift apart in order. The
 * countdown title, the black room list and one group per user follow it; the groups are told apart
 * by their opening ",(". The client text sits among the table's elements but is handled on its
 * own.
 */
#include "actions/status/TQSessionStatus.h"

#include "actions/TQActionFields.h"
#include "actions/TQActionTextWriter.h"
#include "utils/log/CLog.h"

#include <utility>

namespace {

// Element 2 on of the snapshot, in text order; the texts and lists follow.
struct Element
{
    // At most one of the two pointers is set; with both null the entry only holds a place for
    // clientText.
    int TQSessionStatus::*number;
    bool TQSessionStatus::*flag;
};

// An entry's place in the table plus 2 is its element number: classStateA is 2, countDownTotal,
// the 33rd entry, is 34. Adding or moving an entry shifts all later elements, and
// kClientTextElement and kTitleElement have to follow.
constexpr Element kSnapshotElements[] = {
    {&TQSessionStatus::classStateA, nullptr},
    {nullptr, &TQSessionStatus::isOnsiteHomeworkRunning},
    {&TQSessionStatus::interactionType, nullptr},
    {&TQSessionStatus::interactionOptions, nullptr},
    {&TQSessionStatus::interactionID, nullptr},
    {&TQSessionStatus::maxDrawingIndex, nullptr},
    {nullptr, &TQSessionStatus::isRandomSelectRunning},
    {&TQSessionStatus::interactionTime, nullptr},
    {&TQSessionStatus::classStateB, nullptr},
    {&TQSessionStatus::onsiteHomeworkID, nullptr},
    {&TQSessionStatus::materialID, nullptr},
    {&TQSessionStatus::pageIndex, nullptr},
    {&TQSessionStatus::blackboardClosedAt, nullptr},
    {&TQSessionStatus::classStateC, nullptr},
    {nullptr, &TQSessionStatus::isFreeTalkEnabled},
    {&TQSessionStatus::boardWidth, nullptr},
    {&TQSessionStatus::boardHeight, nullptr},
    {nullptr, &TQSessionStatus::isTakingPicture},
    {&TQSessionStatus::pictureUserID, nullptr},
    {&TQSessionStatus::pictureID, nullptr},
    {&TQSessionStatus::blackboardDrawingIndex, nullptr},
    {&TQSessionStatus::blackboardPosition, nullptr},
    {nullptr, nullptr}, // clientText, element 24
    {nullptr, &TQSessionStatus::isAllAudioOn},
    {&TQSessionStatus::teacherVideoScreenMode, nullptr},
    {&TQSessionStatus::classSessionID, nullptr},
    {&TQSessionStatus::statusVersion, nullptr},
    {&TQSessionStatus::statusValueA, nullptr},
    {&TQSessionStatus::countDownCurrent, nullptr},
    {&TQSessionStatus::correctAnswerCount, nullptr},
    {&TQSessionStatus::countDownState, nullptr},
    {&TQSessionStatus::statusValueB, nullptr},
    {&TQSessionStatus::countDownTotal, nullptr},
};
constexpr int kFirstElement = 2;
constexpr int kClientTextElement = 24;
constexpr int kTitleElement = 35;
// Elements 29-34 are read as numbers but not checked. clientText, element 24, is inside the
// checked range, so it has to be numeric to be accepted.
constexpr int kLastCheckedElement = 28;

// A group's text without its closing ")"; the text up to its end when there is none.
std::string_view withoutLastCharacter(std::string_view piece)
{
    // remove_suffix on an empty view is undefined behaviour.
    if (!piece.empty())
        piece.remove_suffix(1);
    return piece;
}

} // namespace

TQSessionStatus::TQUserStatus::TQUserStatus(int userID, bool isVideoOn, bool isAudioOn, bool isWritingEnabled,
                                            bool isHandRaised, int isHandPicked, bool isInVideoRoom,
                                            bool isRandomlyPicked, bool isShouldVideoOn, bool isShouldAudioOn,
                                            std::string userName)
    : userID(userID)
    , isVideoOn(isVideoOn)
    , isAudioOn(isAudioOn)
    , isWritingEnabled(isWritingEnabled)
    , isHandRaised(isHandRaised)
    , isHandPicked(isHandPicked)
    , isInVideoRoom(isInVideoRoom)
    , isRandomlyPicked(isRandomlyPicked)
    , isShouldVideoOn(isShouldVideoOn)
    , isShouldAudioOn(isShouldAudioOn)
    , userName(std::move(userName))
{
}

std::string TQSessionStatus::TQUserStatus::toString() const
{
    std::string text;
    TQActionTextWriter(text)
        .add(userID).addFlag(isVideoOn).addFlag(isAudioOn).addFlag(isWritingEnabled).addFlag(isHandRaised)
        .add(isHandPicked).addFlag(isInVideoRoom).addFlag(isRandomlyPicked).addFlag(isShouldVideoOn)
        .addFlag(isShouldAudioOn).addBase64(userName)
        .close();
    // Makes sure that front() and back() exist and are two different characters.
    if (text.size() < 2)
        return text;
    // The writer's square brackets become parentheses, so that the reader can find each entry by
    // ",(". The Base64 alphabet has no comma or parenthesis, so a user name cannot break the
    // grouping.
    text.front() = '(';
    text.back() = ')';
    return text;
}

TQSessionStatus::TQUserStatus *TQSessionStatus::TQUserStatus::fromString(std::string_view text)
{
    const TQActionFields fields(text);
    // The name, element 10, is text and stays out of the check.
    if (fields.size() < 11 || fields.hasNonNumeric(0, 9))
        return nullptr;
    return new TQUserStatus(fields.toInt(0), fields.isOne(1), fields.isOne(2), fields.isOne(3), fields.isOne(4),
                            fields.toInt(5), fields.isOne(6), fields.isOne(7), fields.isOne(8), fields.isOne(9),
                            fields.base64Text(10));
}

TQSessionStatus::TQSessionStatus()
    : TQStatusAction(109)
{
}

TQSessionStatus::~TQSessionStatus()
{
    // Copying is deleted in the class, so no second snapshot can delete the same entries.
    for (TQUserStatus *entry : userStatuses)
        delete entry;
}

void TQSessionStatus::toString(std::string &out) const
{
    TQActionTextWriter writer(out);
    writer.add(-1).add(type);
    for (const Element &element : kSnapshotElements) {
        if (element.number)
            writer.add(this->*element.number);
        else if (element.flag)
            writer.addFlag(this->*element.flag);
        else
            writer.add(clientText);
    }
    writer.addBase64(countDownTitle);
    // From here text goes straight into out while the writer is still open; its close() has to
    // come last, so that the final bracket follows the user entries.
    out += ",(";
    // Tracks written ids, not visited ones, so a refused id leaves no stray comma: "1(2" and "34"
    // give "(34)".
    bool first = true;
    for (const std::string &id : blackRoomUserIDs) {
        // The list's own delimiters, or a record's, in an id would cut the
        // list or the record short at every receiver.
        if (!TQActionTextWriter::isRecordWord(id) || id.find_first_of("()") != std::string::npos) {
            CLog::error(QStringLiteral("user id refused: it holds a record delimiter"),
                        QStringLiteral("TQSessionStatus::toString "));
            continue;
        }
        if (!first)
            out += ',';
        first = false;
        out += id;
    }
    // The list's parentheses are written even without ids, because the reader takes the first
    // group as the black room and the later ones as users.
    out += ')';
    for (const TQUserStatus *entry : userStatuses) {
        out += ',';
        out += entry->toString();
    }
    writer.close();
}

TQSessionStatus *TQSessionStatus::classStatusFromString(std::string text)
{
    const TQActionFields fields(text);
    // The size test comes first and ensures that each element read below exists, up to the title
    // at 35.
    if (fields.size() < kTitleElement + 1 || fields.hasNonNumeric(0, kLastCheckedElement))
        return nullptr;
    auto *status = new TQSessionStatus;
    int position = kFirstElement;
    for (const Element &element : kSnapshotElements) {
        if (element.number)
            status->*element.number = fields.toInt(position);
        else if (element.flag)
            status->*element.flag = fields.isOne(position);
        // Advances for the clientText entry too; otherwise isAllAudioOn would be read from element
        // 24 instead of 25.
        ++position;
    }
    status->clientText = fields.text(kClientTextElement);
    status->countDownTitle = fields.base64Text(kTitleElement);

    // A tail of ",(12,15),(7,1,...)" gives groups[1] "12,15)" and groups[2] "7,1,...)"; groups[0]
    // holds the plain elements before them. Dropping the last character leaves the ids "12" and
    // "15" and the bare text of user 7.
    const std::vector<std::string_view> groups = splitKeepingEmpty(text, ",(");
    if (groups.size() > 1) {
        for (std::string_view id : splitKeepingEmpty(withoutLastCharacter(groups[1]), ","))
            status->blackRoomUserIDs.emplace_back(id);
    }
    for (size_t i = 2; i < groups.size(); ++i) {
        if (TQUserStatus *entry = TQUserStatus::fromString(withoutLastCharacter(groups[i])))
            status->userStatuses.push_back(entry);
    }
    return status;
}
