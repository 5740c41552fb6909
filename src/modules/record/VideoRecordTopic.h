#pragma once

// The topic every log line of the class recording starts with.
namespace VideoRecord {
constexpr char kTopic[] = "[VideoRecord]";
}
