#pragma once

// How long a test waits for what must come (a program's start or end, a
// child's first write, a page's first data) before it calls it hung. Only a
// hang ever reaches it: under ASan on a loaded two-core machine such steps
// take tens of seconds, and a test that gives up sooner fails by chance.
// Bounds a test asserts (a stall, a stop that must come back soon) are not
// this: they stay what they are.
constexpr int kHangGuardMs = 120000;
