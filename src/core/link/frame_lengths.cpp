/*
 * Works out the length of a controller's reply from the request's function code and, for an
 * exception or the identification, from the reply's first bytes, so a reader can tell when a whole
 * frame has arrived.
 */
#include "core/link/frame_lengths.h"

int impliedReplyLength(const uint8_t* request, int requestLength) {
    if (requestLength < 2)
        return 0;
    switch (request[1]) {
    case 3:
    case 4:
        if (requestLength < 6)
            return 0;
        // The register quantity is big-endian at bytes 4 and 5: a read of 3 registers gives 5 + 6
        // = 11 bytes.
        return 5 + 2 * (request[4] << 8 | request[5]);
    case 16:
        return 8; // address, function, start, quantity, CRC
    case 66:
    case 67:
        return 5; // address, function, one byte, CRC
    default:
        return 0; // the identification's length is in the reply
    }
}

int expectedReplyLength(const uint8_t* request, int requestLength, const uint8_t* reply,
                        int replyLength) {
    if (requestLength < 2 || replyLength < 2)
        return 0;
    const uint8_t function = request[1];
    // The exception check comes first because an exception's function byte never equals the
    // request's.
    if (reply[1] == (function | 0x80))
        return ShortestReplyLength;
    if (reply[1] != function)
        return 0;
    if (function == 17)
        return replyLength >= 3 ? 5 + reply[2] : 0;
    return impliedReplyLength(request, requestLength);
}
