// The route table: link records filed into routes and link slots, and the
// daily figures of each slot.
//
// A record of period P is filed into slot LINKSEQ of its route.  A slot that
// already holds a record of the same period (a LINKSEQ repeated within a
// route, or a later link file of that period whose route falls into the same
// entry) combines the records: its loads, boardings, alightings and passenger
// miles and hours are the sums of the records, its nodes, length, time and
// stop flags those of the later record.  The route's sums grow by each
// record's own figures, so every record counts once in the route totals.
#include <algorithm>
#include <cstring>

#include "pelimard/pelimard.hpp"

namespace pelimard {

void ADDROUTE(Run& t) {
    const LinkRecord& k = t.LINKREC;
    const int p = t.file().FILEPERIOD - 1;
    ++t.NROUTES;
    RouteEntry& rt = t.route(t.NROUTES);
    std::memcpy(rt.NAME, k.NAME, NAME_LEN);
    std::memcpy(rt.LONGNAME, k.LONGNAME, LONGNAME_LEN);
    rt.MODE = k.MODE;
    rt.OPERATOR = k.OPERATOR;
    rt.HEADWAY[p] = k.HEADWAY;
    ADDLINK(t, t.NROUTES);
}

void ADDLINK(Run& t, std::int32_t r) {
    const LinkRecord& k = t.LINKREC;
    const int p = t.file().FILEPERIOD - 1;
    RouteEntry& rt = t.route(r);
    LINKDATA& s = rt.LINKS[k.LINKSEQ - 1];

    s.A = k.A;
    s.B = k.B;
    s.DIST = k.DIST;
    s.TIME[p] = k.TIME;
    s.STOPA = float(k.STOPA);
    s.STOPB = float(k.STOPB);

    // The record's passenger miles and hours, filed into the slot and the
    // route alike.
    const float paxmi = float(double(k.VOL) * k.DIST);
    const float paxhr = float(double(k.VOL) * k.TIME / 60.0);
    s.VOL[p] = plus(s.VOL[p], k.VOL);
    s.ONA[p] = plus(s.ONA[p], k.ONA);
    s.ONB[p] = plus(s.ONB[p], k.ONB);
    s.OFFA[p] = plus(s.OFFA[p], k.OFFA);
    s.OFFB[p] = plus(s.OFFB[p], k.OFFB);
    s.REV_VOL[p] = plus(s.REV_VOL[p], k.REV_VOL);
    s.REV_ONA[p] = plus(s.REV_ONA[p], k.REV_ONA);
    s.REV_ONB[p] = plus(s.REV_ONB[p], k.REV_ONB);
    s.REV_OFFA[p] = plus(s.REV_OFFA[p], k.REV_OFFA);
    s.REV_OFFB[p] = plus(s.REV_OFFB[p], k.REV_OFFB);
    s.PAXMI[p] = plus(s.PAXMI[p], paxmi);
    s.PAXHR[p] = plus(s.PAXHR[p], paxhr);

    rt.NLINKS = std::max(rt.NLINKS, k.LINKSEQ);
    if (s.VOL[p] > rt.MAXLD[p]) rt.MAXLD[p] = s.VOL[p];
    rt.PAXMI[p] = plus(rt.PAXMI[p], paxmi);
    rt.PAXHR[p] = plus(rt.PAXHR[p], paxhr);
    rt.PAX[p] = plus(rt.PAX[p], k.ONA);
}

void CALCDAILY(Run& t, std::int32_t r, std::int32_t i) {
    RouteEntry& rt = t.route(r);
    LINKDATA& s = rt.LINKS[i - 1];
    for (float* v : {s.VOL, s.ONA, s.ONB, s.OFFA, s.OFFB, s.REV_VOL, s.REV_ONA, s.REV_ONB, s.REV_OFFA,
                     s.REV_OFFB}) {
        v[DAILY] = plus(v[PEAK], v[OFFPEAK]);
    }

    RouteAcc& acc = t.ROUTEACC;
    acc.DIST = plus(acc.DIST, s.DIST);
    for (int p = PEAK; p <= OFFPEAK; ++p) {
        acc.TIME[p] = plus(acc.TIME[p], s.TIME[p]);
        acc.PAX[p] = plus(acc.PAX[p], s.ONA[p]);
        if (s.VOL[p] > acc.MAXLD[p]) acc.MAXLD[p] = s.VOL[p];
    }

    rt.PAX[DAILY] = plus(rt.PAX[PEAK], rt.PAX[OFFPEAK]);
    rt.PAXMI[DAILY] = plus(rt.PAXMI[PEAK], rt.PAXMI[OFFPEAK]);
    rt.PAXHR[DAILY] = plus(rt.PAXHR[PEAK], rt.PAXHR[OFFPEAK]);
    rt.MAXLD[DAILY] = rt.MAXLD[PEAK];
    if (rt.MAXLD[PEAK] < rt.MAXLD[OFFPEAK]) rt.MAXLD[DAILY] = rt.MAXLD[OFFPEAK];
}

}  // namespace pelimard
