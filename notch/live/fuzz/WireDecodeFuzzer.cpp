// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Every decoder the tool's output and the sync sockets reach, on arbitrary bytes. Besides not
// crashing: the fast snapshot reader and the general one must agree on every document both accept,
// neither accepts a NUL byte anywhere, and decoding through the cache's memo must give exactly what a plain decode gives.

#include "LiveMessageCache.h"
#include "LiveRecords.h"
#include "NotchConfiguration.h"
#include "VisualizationFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const auto fast = LiveSnapshot::decode(bytes);
    const auto reference = LiveSnapshot::decodeReference(bytes);
    if (fast.ok() && reference.ok() && !(fast.value() == reference.value()))
        std::abort();
    if (!fast.ok() && fast.message().isEmpty())
        std::abort();
    // A NUL byte is never part of a JSON text: a document with one is refused by both readers.
    if (bytes.contains('\0') && (fast.ok() || reference.ok()))
        std::abort();
    // The memo carries records over from earlier inputs: reuse must never change the result.
    static LiveMessageCache cache;
    const auto reused = cache.decode(bytes.toByteArray());
    if (reused.ok() != fast.ok() || (reused.ok() && !(reused.value() == fast.value())) ||
        (!reused.ok() && reused.message() != fast.message()))
        std::abort();
    if (reused.ok())
        (void)cache.apply(reused.value());

    (void)LiveMutationResult::decode(bytes);
    (void)LiveSendResult::decode(bytes);
    (void)LiveSubscriptions::decode(bytes);
    (void)LiveStateHint::decode(bytes);
    (void)NotchConfiguration::decode(bytes);

    if (const auto files = VisualizationFile::decodeList(bytes); files.ok()) {
        // What the conversion writes must read back as the same list.
        const auto again = VisualizationFile::decodeList(VisualizationFile::encodeList(files.value()));
        if (!again.ok() || !(again.value() == files.value()))
            std::abort();
    }
    return 0;
}
