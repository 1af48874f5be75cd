#include "LiveRecords.h"

#include "WireDecoding.h"

using W = WireDecoding;

Result<LiveSnapshot> LiveSnapshot::decodeReference(QByteArrayView json) {
    return W::decodeGeneral<LiveSnapshot>(
        json, QStringLiteral("the snapshot"),
        [](W::Context& ctx, W::Nlohmann::Value v) { return W::decodeSnapshot<W::Nlohmann>(ctx, v); });
}

Result<LiveMutationResult> LiveMutationResult::decode(QByteArrayView json) {
    return W::decodeGeneral<LiveMutationResult>(
        json, QStringLiteral("the saved change"),
        [](W::Context& ctx, W::Nlohmann::Value v) { return W::decodeMutation<W::Nlohmann>(ctx, v); });
}

Result<LiveSendResult> LiveSendResult::decode(QByteArrayView json) {
    return W::decodeGeneral<LiveSendResult>(
        json, QStringLiteral("the sent reply"),
        [](W::Context& ctx, W::Nlohmann::Value v) { return W::decodeSend<W::Nlohmann>(ctx, v); });
}

Result<LiveSubscriptions> LiveSubscriptions::decode(QByteArrayView json) {
    return W::decodeGeneral<LiveSubscriptions>(
        json, QStringLiteral("the sync subscriptions"),
        [](W::Context& ctx, W::Nlohmann::Value v) { return W::decodeSubscriptions<W::Nlohmann>(ctx, v); });
}

Result<LiveStateHint> LiveStateHint::decode(QByteArrayView json) {
    return W::decodeGeneral<LiveStateHint>(
        json, QStringLiteral("the sync hint"),
        [](W::Context& ctx, W::Nlohmann::Value v) { return W::decodeHint<W::Nlohmann>(ctx, v); });
}
