#pragma once

#include <cstdint>

// How long a reply to a request is, from the request and the reply's first
// bytes. The controllers' replies have lengths their requests imply: a read
// of n registers gives 5 + 2n bytes, a write 8, run/stop and the totalizer
// commands 5, an exception 5, the identification 5 plus the byte count it
// carries at position 2.
//
// The shortest reply of all: an exception (address, function + 0x80, code,
// CRC).
inline constexpr int ShortestReplyLength = 5;

// The length of the normal (not exception) reply when the request alone
// implies it; 0 for the identification, whose reply carries its length, and
// for an unknown function.
int impliedReplyLength(const uint8_t* request, int requestLength);

// Returns the full length (with the CRC) once enough of the reply has
// arrived to know it, or 0 when it cannot be known (yet, or at all: an
// unknown function).
int expectedReplyLength(const uint8_t* request, int requestLength, const uint8_t* reply,
                        int replyLength);
