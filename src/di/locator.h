#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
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

    // Hands out the one instance of Impl under the interface type too, created with Impl's entry.
    // The interface entry does not own it.
    template<typename Interface, typename Impl>
    void registerAlias()
    {
        Entry &entry = newEntry<Interface>();
        entry.factory = [this]() -> std::shared_ptr<void> {
            Interface *target = &get<Impl>();
            return std::shared_ptr<Interface>(std::shared_ptr<void>(), target);
        };
    }
    // Swaps an entry's instance for the given one (tests: a double in place of a service after
    // setupLocator). The entry need not exist yet.
    template<typename T>
    void replaceWith(std::unique_ptr<T> instance)
    {
        auto [it, inserted] = _entries.try_emplace(key<T>());
        it->second.name = typeid(T).name();
        it->second.factory = nullptr;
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
        auto it = _entries.find(key<T>());
        return it != _entries.end() && it->second.instance != nullptr;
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
