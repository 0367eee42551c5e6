/*
 * Exercises the service locator: lazy singletons built on first lookup, setupLocator creating the
 * models eagerly and the services lazily, errors thrown on misuse, interface entries that resolve
 * to an implementation's instance, retry after a failed construction, and destruction order. The
 * helper types in the anonymous namespace either count their constructions or append to the shared
 * events list from their destructors. Each test creates a TestEnvironment before touching the
 * locator. Two tests check destruction counts and order after that environment's scope has closed,
 * which shows that leaving the scope destroys what the locator built.
 */
#include "di/locator.h"
#include "services/local/domain_service.h"
#include "services/local/logging_service.h"
#include "states/agency_model.h"
#include "states/brother_model.h"
#include "states/client_card_model.h"
#include "states/kiosk_model.h"
#include "states/router_model.h"
#include "states/search_model.h"
#include "states/silent_print_model.h"
#include "states/theme_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QTest>

namespace {
// Shared record of destructor calls. resetDestroysNewestFirst clears it before use and compares it
// after the environment has left scope.
QStringList events;

struct Counted
{
    // Static inline counters live for the whole test process, so each test that reads one resets
    // it first.
    static inline int created = 0;
    Counted() { ++created; }
};

struct First
{
    ~First() { events << QStringLiteral("~First"); }
};
struct Second
{
    // Uses First, so First must outlive it.
    Second() { getIt<First>(); }
    ~Second() { events << QStringLiteral("~Second"); }
};

struct Cyclic
{
    // Looks itself up from inside its own constructor, so the lookup meets an entry that is still
    // being built; misuseIsReportedNotHidden expects std::logic_error here rather than endless
    // recursion.
    Cyclic() { getIt<Cyclic>(); }
};

// An interface that is not the first base, so its address differs from the object's.
struct Padding
{
    virtual ~Padding() = default;
    int value = 0;
};
struct Narrow
{
    virtual ~Narrow() = default;
    virtual int answer() const = 0;
};
struct Wide : Padding, Narrow
{
    static inline int created = 0;
    static inline int destroyed = 0;
    // The default of 42 is what the lazily built instance answers; the replacement test passes 5
    // so the double can be told apart.
    explicit Wide(int value = 42)
        : number(value)
    {
        ++created;
    }
    ~Wide() override { ++destroyed; }
    int answer() const override { return number; }
    int number;
};
struct OtherNarrow : Narrow
{
    int answer() const override { return 7; }
};

struct Failing
{
    static inline int attempts = 0;
    Failing()
    {
        // Only the first construction throws: attempts becomes 1 and throws, then 2 and succeeds,
        // which aFailedCreationCanBeRetried checks.
        if (++attempts == 1)
            throw std::runtime_error("first attempt fails");
    }
};
} // namespace

class TestLocator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lazyInstanceIsCreatedOnceOnFirstLookup()
    {
        TestEnvironment env;
        Counted::created = 0;
        Locator::instance().registerLazySingleton<Counted>();
        // Registration alone must not construct anything.
        QCOMPARE(Counted::created, 0);
        QVERIFY(!Locator::instance().isCreated<Counted>());

        Counted *first = &getIt<Counted>();
        Counted *second = &getIt<Counted>();
        // The same address from both lookups, together with a count of one, shows that the second
        // lookup reuses the first instance.
        QCOMPARE(first, second);
        QCOMPARE(Counted::created, 1);
    }

    void setupLocatorRegistersEveryServiceLazilyAndTheModelsEagerly()
    {
        TestEnvironment env;
        env.setupLocator();
        Locator &locator = Locator::instance();

        QVERIFY(locator.isCreated<ThemeModel>());
        QVERIFY(locator.isCreated<SearchModel>());
        QVERIFY(locator.isCreated<RouterModel>());
        QVERIFY(locator.isCreated<BrotherModel>());
        QVERIFY(locator.isCreated<AgencyModel>());
        QVERIFY(locator.isCreated<ClientCardModel>());
        QVERIFY(locator.isCreated<SilentPrintModel>());
        QVERIFY(locator.isCreated<KioskModel>());

        QVERIFY(locator.isRegistered<DomainService>());
        // A service is registered but is not built until someone asks for it.
        QVERIFY(!locator.isCreated<DomainService>());
        DomainService &domain = getIt<DomainService>();
        QCOMPARE(&domain, &getIt<DomainService>());
        // A service's collaborators come into being with it.
        QVERIFY(locator.isCreated<LoggingService>());

        // Freshly created models start at their defaults: the root route, no detail action, and
        // kiosk mode off with an empty pin.
        QCOMPARE(getIt<RouterModel>().currentRoute(), QStringLiteral("/"));
        QCOMPARE(getIt<RouterModel>().detailActionExecuted(), false);
        QCOMPARE(getIt<KioskModel>().enabled(), false);
        QCOMPARE(getIt<KioskModel>().pin(), QString());
    }

    void misuseIsReportedNotHidden()
    {
        TestEnvironment env;
        Locator &locator = Locator::instance();
        // A lookup of a type that was never registered is the first of three misuse cases, each
        // expected to throw std::logic_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, getIt<Counted>());

        locator.registerLazySingleton<Counted>();
        QVERIFY_THROWS_EXCEPTION(std::logic_error, locator.registerLazySingleton<Counted>());

        locator.registerLazySingleton<Cyclic>();
        QVERIFY_THROWS_EXCEPTION(std::logic_error, getIt<Cyclic>());
    }

    void anInterfaceEntryHandsOutTheImplementationsInstance()
    {
        Wide::created = 0;
        // Reset outside the environment so the final check covers everything built inside it: the
        // lazy Wide (42) and the double (5) bring created to 2, and destroyed must also reach 2.
        Wide::destroyed = 0;
        {
            TestEnvironment env;
            Locator &locator = Locator::instance();
            // The interface entry may come first; neither registration creates anything.
            locator.registerAs<Narrow, Wide>();
            locator.registerLazySingleton<Wide>();
            QVERIFY(locator.isRegistered<Narrow>());
            QVERIFY(!locator.isCreated<Narrow>());

            Narrow &narrow = getIt<Narrow>();
            QCOMPARE(narrow.answer(), 42);
            // Narrow is not Wide's first base, so the static_cast shifts the pointer; equality
            // shows the interface entry hands out the Narrow part of the same Wide object rather
            // than a second object.
            QCOMPARE(&narrow, static_cast<Narrow *>(&getIt<Wide>()));
            QVERIFY(locator.isCreated<Narrow>());
            QCOMPARE(Wide::created, 1);
            // Registering the interface a second time is rejected, even after the interface has
            // been resolved.
            QVERIFY_THROWS_EXCEPTION(std::logic_error, (locator.registerAs<Narrow, Wide>()));

            // A double in place of the implementation is what the interface hands out from then on.
            locator.replaceWith<Wide>(std::make_unique<Wide>(5));
            QCOMPARE(getIt<Narrow>().answer(), 5);
            // A double for the interface alone leaves the implementation's entry as it is.
            locator.replaceWith<Narrow>(std::make_unique<OtherNarrow>());
            QCOMPARE(getIt<Narrow>().answer(), 7);
            QCOMPARE(getIt<Wide>().answer(), 5);
        }
        // Owned once, under the implementation.
        QCOMPARE(Wide::destroyed, Wide::created);
    }

    void aFailedCreationCanBeRetried()
    {
        TestEnvironment env;
        Failing::attempts = 0;
        Locator::instance().registerLazySingleton<Failing>();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, getIt<Failing>());
        // The second lookup must construct again instead of failing, so a throwing constructor
        // must not leave the entry unusable.
        getIt<Failing>();
        QCOMPARE(Failing::attempts, 2);
    }

    void resetDestroysNewestFirst()
    {
        {
            TestEnvironment env;
            events.clear();
            Locator::instance().registerLazySingleton<First>();
            Locator::instance().registerLazySingleton<Second>();
            // Second's constructor looks up First, so First is created first; destruction in
            // reverse creation order gives ~Second and then ~First.
            getIt<Second>();
        }
        QCOMPARE(events, (QStringList{QStringLiteral("~Second"), QStringLiteral("~First")}));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TestLocator)
#include "tst_locator.moc"
