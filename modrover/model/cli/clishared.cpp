/*
 * Turns argument text into numbers and vectors, and model data into the pieces of JSON the
 * commands print. CliVector reads each part through CliNumber, so both refuse the same malformed
 * numbers. CliDefaultTolerance reads stored views and extents, so it belongs after a successful
 * CliOpen.
 */
#include "clishared.h"

#include <charconv>
#include <cmath>
#include <iostream>

#include "kelglbody.h"
#include "kelglfittings.h"
#include "kelglmember.h"
#include "kelstrings.h"
#include "kelviewparams.h"
#include "modeldoc.h"
#include "modrovercli.h"

bool CliNumber(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use: "12mm" gives 12 with ptr short of end
    // and is refused. It also reads "inf" and "nan", which isfinite turns away.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

bool CliVector(const std::string& text, KelVector& v) {
    double c[3];
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        // The third part runs to the end of the text, so "1,2,3,4" leaves "3,4" for the last
        // number and fails.
        const std::size_t comma = i < 2 ? text.find(',', pos) : text.size();
        if (comma == std::string::npos)
            return false;
        if (!CliNumber(std::string_view(text).substr(pos, comma - pos), c[i]))
            return false;
        pos = comma + 1;
    }
    // Set only once all three parts are read, so a failure leaves v as it was.
    v.Set(c[0], c[1], c[2]);
    return true;
}

nlohmann::ordered_json CliVectorJson(const KelVector& v) {
    return nlohmann::ordered_json::array({v.x, v.y, v.z});
}

const char* CliBodyKind(const KelGLBody& b) {
    if (b.IsCurve())
        return "curve";
    if (b.IsMember())
        return "member";
    if (b.IsCleat())
        return "cleat";
    if (b.IsPlate())
        return "plate";
    if (b.IsBoltGroup())
        return "bolt_group";
    if (b.IsWeld())
        return "weld";
    return "body";
}

std::string CliMarkText(const KelGLBody& body) {
    return KelAnsiToUtf8(body.IsCurve() ? static_cast<const KelGLCurve&>(body).Name()
                                        : KelMarkText(body));
}

double CliDefaultTolerance(const KelModelDoc& doc) {
    if (!doc.viewRecords.empty() && doc.viewRecords.front()->halfExtent > 0)
        return doc.viewRecords.front()->halfExtent / 40.0;
    KelVector lo, hi;
    if (doc.GetModelExtents(lo, hi) && (hi - lo).Length() > 0)
        return (hi - lo).Length() / 2.0 / 40.0;
    return 1.0;
}

bool CliOpen(KelModelDoc& doc, const std::string& path, std::string& message) {
    KelCollectedMessages messages;
    KelMessagesGuard guard(messages);
    if (doc.Open(path))
        return true;
    message = messages.all;
    return false;
}

void CliPrint(const nlohmann::ordered_json& j) {
    // With `replace`, bytes that are not valid UTF-8 become replacement characters; the default
    // handler would throw.
    std::cout << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}
