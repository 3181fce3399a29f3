// The route table: route matching over link files, link slots, daily
// figures, the route finish, and the limits of the tables.
#include "pelimard/support.hpp"

namespace {

using pltest::InProcess;
using pltest::lines_of;
using pltest::link_of;
using pltest::stops_with;

using namespace pelimard;

class PelimardRoutes : public InProcess {
protected:
    // Writes the link files and reads them all as the link-file loop does.
    void load(const std::vector<std::pair<int, std::vector<dbf::Link>>>& files) {
        int k = 0;
        for (const auto& [period, links] : files) {
            ++k;
            const std::string name = std::string("F").append(std::to_string(k)).append(".DBF");
            dbf::link_table(links).write(name);
            name_file(k, name, period);
        }
        link_file_loop(t());
    }
    std::string name_of(int r) { return std::string(rec::trim_right({t().route(r).NAME, NAME_LEN})); }
    LINKDATA& slot(int r, int s) { return t().route(r).LINKS[s - 1]; }
};

// One route, one slot, a peak and an off-peak record.
TEST_F(PelimardRoutes, WorkedExample) {
    dbf::Link pk = link_of("R", 1, 100, 40);
    dbf::Link op = link_of("R", 1, 50, 10);
    load({{1, {pk}}, {2, {op}}});
    finish_routes(t());
    const RouteEntry& rt = t().route(1);
    const LINKDATA& s = rt.LINKS[0];
    EXPECT_EQ(s.PAXMI[PEAK], 250.0f);
    EXPECT_EQ(s.PAXHR[PEAK], 10.0f);
    EXPECT_EQ(s.PAXMI[OFFPEAK], 125.0f);
    EXPECT_EQ(s.PAXHR[OFFPEAK], 5.0f);
    EXPECT_EQ(s.VOL[DAILY], 150.0f);
    EXPECT_EQ(s.ONA[DAILY], 50.0f);
    EXPECT_EQ(rt.PAX[DAILY], 50.0f);
    EXPECT_EQ(rt.PAXMI[DAILY], 375.0f);
    EXPECT_EQ(rt.PAXHR[DAILY], 15.0f);
    EXPECT_EQ(rt.MAXLD[DAILY], 100.0f);
    EXPECT_EQ(rt.AVGLEN[PEAK], 6.25f);       // 250 / 40
    EXPECT_EQ(rt.AVGTIME[PEAK], 15.0f);      // 10 / 40 x 60
    EXPECT_EQ(rt.AVGLEN[DAILY], 7.5f);       // 375 / 50
    EXPECT_EQ(rt.HEADWAY[OFFPEAK], 10.0f);
    EXPECT_EQ(t().NROUTES, 1);
}

TEST_F(PelimardRoutes, LinkSequenceGapsLeaveEmptySlots) {
    load({{1, {link_of("R", 1), link_of("R", 2), link_of("R", 5)}}});
    finish_routes(t());
    const RouteEntry& rt = t().route(1);
    EXPECT_EQ(rt.NLINKS, 5);
    EXPECT_EQ(slot(1, 3).A, 0);
    EXPECT_EQ(slot(1, 4).DIST, 0.0f);
    EXPECT_EQ(slot(1, 5).A, 500);
    EXPECT_EQ(rt.DIST, 7.5f);
}

// X, X, Y, X: the fourth record reaches X, the route of its name.
TEST_F(PelimardRoutes, RecordsJoinTheRouteOfTheirName) {
    load({{1, {link_of("X", 1, 10, 1), link_of("X", 2, 20, 2), link_of("Y", 1, 5, 5), link_of("X", 3, 30, 3)}}});
    EXPECT_EQ(t().NROUTES, 2);
    EXPECT_EQ(name_of(1), "X");
    EXPECT_EQ(name_of(2), "Y");
    EXPECT_EQ(t().route(1).NLINKS, 3);
    EXPECT_EQ(t().route(2).NLINKS, 1);
    EXPECT_EQ(t().route(1).PAX[PEAK], 6.0f);
    EXPECT_EQ(t().route(2).PAX[PEAK], 5.0f);
    EXPECT_EQ(t().route(1).MAXLD[PEAK], 30.0f);
}

// A blank name opens a route when it comes first, else joins the route
// opened last.
TEST_F(PelimardRoutes, BlankNamesJoinTheRouteOpenedLast) {
    load({{1, {link_of("", 1), link_of("", 2), link_of("X", 1), link_of("Y", 1), link_of("X", 2), link_of("", 2)}}});
    EXPECT_EQ(t().NROUTES, 3);
    EXPECT_EQ(name_of(1), "");
    EXPECT_EQ(t().route(1).NLINKS, 2);
    EXPECT_EQ(t().route(2).NLINKS, 2);  // X: LINKSEQ 1 and 2
    EXPECT_EQ(t().route(3).NLINKS, 2);  // Y, and the blank record after X's
    EXPECT_EQ(slot(3, 2).A, 200);
}

// A record marked deleted reaches no route and passes no limit check, even
// as a file's first record.
TEST_F(PelimardRoutes, DeletedRecordsReachNoRoute) {
    dbf::Link gone = link_of("S", 1);
    gone.seq = 999;
    dbf::Table table;
    table.fields = dbf::link_fields();
    table.add(dbf::link_values(gone), true);
    table.add(dbf::link_values(link_of("R", 1, 100, 40)));
    table.add(dbf::link_values(gone), true);
    table.add(dbf::link_values(link_of("R", 2, 50, 10)));
    table.write("F1.DBF");
    name_file(1, "F1.DBF", 1);
    link_file_loop(t());
    EXPECT_EQ(t().NROUTES, 1);
    EXPECT_EQ(name_of(1), "R");
    EXPECT_EQ(t().route(1).NLINKS, 2);
    EXPECT_EQ(t().route(1).PAX[PEAK], 50.0f);
}

TEST_F(PelimardRoutes, NamesCompareExactly) {
    load({{1, {link_of("Bus 1", 1), link_of("BUS 1", 1), link_of(" Bus 1", 1)}}});
    EXPECT_EQ(t().NROUTES, 3);
}

// Entry R gathers the R-th distinct route of every link file; the reports
// cover the largest count of any file, and the count line names each file.
TEST_F(PelimardRoutes, RoutesArePairedByPositionAcrossFiles) {
    load({{1, {link_of("A", 1, 10), link_of("B", 1, 20), link_of("C", 1, 30)}},
          {2, {link_of("A", 1, 1), link_of("D", 1, 2)}}});
    EXPECT_EQ(t().NROUTES, 3);
    EXPECT_EQ(name_of(1), "A");
    EXPECT_EQ(name_of(2), "D");  // the off-peak route's name
    EXPECT_EQ(name_of(3), "C");
    EXPECT_EQ(slot(2, 1).VOL[PEAK], 20.0f);
    EXPECT_EQ(slot(2, 1).VOL[OFFPEAK], 2.0f);
    EXPECT_EQ(slot(3, 1).VOL[PEAK], 30.0f);
    const std::vector<std::string> l = lines_of(log());
    EXPECT_EQ(l[28], "         3 unique routes after  1 of  2 files");
    EXPECT_EQ(l.back(), "         2 unique routes after  2 of  2 files");
}

// A LINKSEQ filled twice for one period: the slot sums the flows, keeps the
// later record's nodes, length and time; the route counts each record once.
TEST_F(PelimardRoutes, RepeatedLinkSequenceCombines) {
    dbf::Link first = link_of("R", 1, 100, 40);
    dbf::Link again = link_of("R", 1, 60, 20);
    again.a = 7;
    again.dist = 1.5;
    again.time = 3;
    load({{1, {first, again}}, {1, {link_of("S", 1, 10, 5)}}});
    const LINKDATA& s = slot(1, 1);
    EXPECT_EQ(s.A, 100);  // the third record, of the second peak file
    EXPECT_EQ(s.VOL[PEAK], 170.0f);
    EXPECT_EQ(s.ONA[PEAK], 65.0f);
    EXPECT_EQ(s.PAXMI[PEAK], 250.0f + 90.0f + 25.0f);
    EXPECT_EQ(s.PAXHR[PEAK], 10.0f + 3.0f + 1.0f);
    const RouteEntry& rt = t().route(1);
    EXPECT_EQ(rt.PAX[PEAK], 65.0f);
    EXPECT_EQ(rt.PAXMI[PEAK], 365.0f);
    EXPECT_EQ(rt.PAXHR[PEAK], 14.0f);
    EXPECT_EQ(rt.MAXLD[PEAK], 170.0f);
    finish_routes(t());
    EXPECT_EQ(rt.PAX[PEAK], 65.0f);  // the sum over the slots: the same
    EXPECT_EQ(rt.PAX[DAILY], 65.0f);
}

TEST_F(PelimardRoutes, PeakOnlyDailyEqualsPeak) {
    load({{1, {link_of("R", 1, 80, 30), link_of("R", 2, 120, 15)}}});
    finish_routes(t());
    const RouteEntry& rt = t().route(1);
    EXPECT_EQ(rt.PAX[DAILY], rt.PAX[PEAK]);
    EXPECT_EQ(rt.PAXMI[DAILY], rt.PAXMI[PEAK]);
    EXPECT_EQ(rt.MAXLD[DAILY], 120.0f);
    EXPECT_EQ(rt.AVGLEN[OFFPEAK], 0.0f);  // no off-peak boardings: no division
    EXPECT_EQ(rt.AVGTIME[OFFPEAK], 0.0f);
    EXPECT_EQ(slot(1, 2).VOL[DAILY], 120.0f);
}

TEST_F(PelimardRoutes, NegativeLoadsLeaveMaximumZero) {
    load({{1, {link_of("R", 1, -5), link_of("R", 2, 0)}}});
    finish_routes(t());
    EXPECT_EQ(t().route(1).MAXLD[PEAK], 0.0f);
}

TEST_F(PelimardRoutes, FinishAddsRoutesIntoModeAndOperatorSums) {
    dbf::Link a = link_of("A", 1, 100, 40);
    dbf::Link b = link_of("B", 1, 50, 10);
    b.mode = 5;
    load({{1, {a, b}}, {2, {a}}});
    finish_routes(t());
    EXPECT_EQ(t().MODESUM[21].DIST, 2.5f);
    EXPECT_EQ(t().MODESUM[21].PAX[PEAK], 40.0f);
    EXPECT_EQ(t().MODESUM[21].PAX[OFFPEAK], 40.0f);
    EXPECT_EQ(t().MODESUM[4].PAXMI[PEAK], 125.0f);
    EXPECT_EQ(t().OPERSUM[2].DIST, 5.0f);
    EXPECT_EQ(t().OPERSUM[2].PAX[DAILY], 0.0f);  // formed by the summary report
}

// Beyond the tables' limits the run ends before any report, with a message
// naming the value and the file.
TEST_F(PelimardRoutes, LimitsEndTheRun) {
    auto with = [](void (*change)(dbf::Link&)) {
        dbf::Link l = link_of("R", 1);
        change(l);
        return std::vector<dbf::Link>{link_of("R", 1), l};
    };
    const struct {
        std::vector<dbf::Link> links;
        const char* message;
    } cases[] = {
        {with([](dbf::Link& l) { l.seq = 501; }), "LINKSEQ 501 outside 1 to 500 in F1.DBF, record 2"},
        {with([](dbf::Link& l) { l.seq = 0; }), "LINKSEQ 0 outside 1 to 500 in F1.DBF, record 2"},
        {with([](dbf::Link& l) { l.name = "S"; l.mode = 201; }), "MODE 201 outside 1 to 200 in F1.DBF, record 2"},
        {with([](dbf::Link& l) { l.name = "S"; l.mode = 0; }), "MODE 0 outside 1 to 200 in F1.DBF, record 2"},
        {with([](dbf::Link& l) { l.name = "S"; l.oper = 51; }),
         "OPERATOR 51 outside 1 to 50 in F1.DBF, record 2"},
        {with([](dbf::Link& l) { l.name = "S"; l.oper = -1; }),
         "OPERATOR -1 outside 1 to 50 in F1.DBF, record 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(stops_with([&] { load({{1, c.links}}); }), 17);
        EXPECT_EQ(lines_of(log()).back(), std::string(" Error! ") + c.message);
        EXPECT_EQ(fort25(), std::string(c.message) + "\r\nAbnormal Stop!\r\n");
        restart();
    }
}

// A mode or operator out of range on a record that joins a route is not the
// route's: the route keeps its own.
TEST_F(PelimardRoutes, ModeOfJoiningRecordsIsNotChecked) {
    dbf::Link l = link_of("R", 2);
    l.mode = 0;
    load({{1, {link_of("R", 1), l}}});
    EXPECT_EQ(t().route(1).MODE, 22);
}

TEST_F(PelimardRoutes, FiveHundredRoutesFitAndOneMoreEndsTheRun) {
    std::vector<dbf::Link> links;
    for (int r = 1; r <= 500; ++r) links.push_back(link_of(std::string("R").append(std::to_string(r)), 1));
    load({{1, links}});
    EXPECT_EQ(t().NROUTES, 500);
    restart();
    links.push_back(link_of("R501", 1));
    EXPECT_EQ(stops_with([&] { load({{1, links}}); }), 17);
    EXPECT_EQ(fort25(), "More than 500 routes in F1.DBF, record 501 (route R501)\r\nAbnormal Stop!\r\n");
}

}  // namespace
