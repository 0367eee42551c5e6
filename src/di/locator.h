#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

// The process-wide registry: at most one instance per type. A lazy entry creates its instance on
// the first lookup; an eager entry is registered as a finished instance. Instances live until the
// registry is reset (tests) or the process ends (the application never resets it).
class Locator
{
public:
    static Locator &instance();

    template<typename T>
    void registerLazySingleton(std::function<std::unique_ptr<T>()> factory)
    {
        Entry &entry = newEntry<T>();
        entry.factory = [factory = std::move(factory)]() -> std::shared_ptr<void> {
            return std::shared_ptr<T>(factory());
        };
    }

    template<typename T>
    void registerLazySingleton()
    {
        registerLazySingleton<T>([] { return std::make_unique<T>(); });
    }

    template<typename T>
    void registerSingleton(std::unique_ptr<T> instance)
    {
        Entry &entry = newEntry<T>();
        entry.instance = std::shared_ptr<T>(std::move(instance));
        _creationOrder.push_back(key<T>());
    }

    // Hands out the instance of Concrete under Interface as well: one instance under two types, so
    // a lower layer can look up what it needs by an interface it declares. Concrete may be
    // registered before or after; a lookup of either creates it.
    template<typename Interface, typename Concrete>
    void registerAs()
    {
        static_assert(std::is_base_of_v<Interface, Concrete>, "Concrete must implement Interface");
        Entry &entry = newEntry<Interface>();
        entry.aliasOf = key<Concrete>();
        entry.cast = [](void *concrete) -> void * { return static_cast<Interface *>(static_cast<Concrete *>(concrete)); };
    }

    // Swaps an entry's instance for the given one (tests: a double in place of a service after
    // setupLocator). The entry need not exist yet.
    template<typename T>
    void replaceWith(std::unique_ptr<T> instance)
    {
        auto [it, inserted] = _entries.try_emplace(key<T>());
        it->second.name = typeid(T).name();
        it->second.factory = nullptr;
        it->second.aliasOf.reset();
        it->second.cast = nullptr;
        it->second.instance = std::shared_ptr<T>(std::move(instance));
        (void)inserted;
        // Newest in creation order, so a reset destroys it before what it looked up.
        _creationOrder.erase(std::remove(_creationOrder.begin(), _creationOrder.end(), key<T>()), _creationOrder.end());
        _creationOrder.push_back(key<T>());
    }

    template<typename T>
    T &get()
    {
        return *static_cast<T *>(resolve(key<T>()));
    }

    template<typename T>
    bool isRegistered() const
    {
        return _entries.count(key<T>()) != 0;
    }

    // True when the instance exists (an eager entry, or a lazy one that was looked up).
    template<typename T>
    bool isCreated() const
    {
        return isCreated(key<T>());
    }

    // Destroys every instance, newest first, and forgets all registrations.
    void reset();

private:
    struct Entry
    {
        std::function<std::shared_ptr<void>()> factory;
        std::shared_ptr<void> instance;
        bool creating = false;
        std::string name;
        // Set for an entry of registerAs: the type whose instance it hands out, and the cast from
        // that instance to this entry's type.
        std::optional<std::type_index> aliasOf;
        void *(*cast)(void *) = nullptr;
    };

    template<typename T>
    static std::type_index key()
    {
        return std::type_index(typeid(T));
    }

    template<typename T>
    Entry &newEntry()
    {
        auto [it, inserted] = _entries.try_emplace(key<T>());
        if (!inserted)
            throw std::logic_error(std::string("Locator: type registered twice: ") + typeid(T).name());
        it->second.name = typeid(T).name();
        return it->second;
    }

    void *resolve(std::type_index type);
    bool isCreated(std::type_index type) const;

    std::unordered_map<std::type_index, Entry> _entries;
    std::vector<std::type_index> _creationOrder;
};

template<typename T>
T &getIt()
{
    return Locator::instance().get<T>();
}

// Registers every service (lazily) and every shared state model (eagerly), in the station's
// fixed order. The platform facilities must be registered before (setupDesktopPlatform, or the
// test doubles), because the state models read saved settings when they are created.
void setupLocator();
