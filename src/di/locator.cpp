#include "locator.h"

Locator &Locator::instance()
{
    // Never destroyed: the instances live until the process ends, past QCoreApplication, and
    // nothing is torn down on exit.
    static Locator *locator = new Locator;
    return *locator;
}

void *Locator::resolve(std::type_index type)
{
    auto it = _entries.find(type);
    if (it == _entries.end())
        throw std::logic_error(std::string("Locator: type not registered: ") + type.name());
    Entry &entry = it->second;
    if (entry.aliasOf) {
        void *(*cast)(void *) = entry.cast;
        return cast(resolve(*entry.aliasOf));
    }
    if (!entry.instance) {
        if (entry.creating)
            throw std::logic_error("Locator: cyclic lookup while creating " + entry.name);
        entry.creating = true;
        std::shared_ptr<void> created;
        try {
            created = entry.factory();
        } catch (...) {
            _entries.at(type).creating = false;
            throw;
        }
        // The factory may have registered or created others; look the entry up again.
        Entry &fresh = _entries.at(type);
        fresh.creating = false;
        fresh.instance = std::move(created);
        _creationOrder.push_back(type);
        return fresh.instance.get();
    }
    return entry.instance.get();
}

bool Locator::isCreated(std::type_index type) const
{
    auto it = _entries.find(type);
    if (it == _entries.end())
        return false;
    if (it->second.aliasOf)
        return isCreated(*it->second.aliasOf);
    return it->second.instance != nullptr;
}

void Locator::reset()
{
    // Newest first: an instance may use what existed when it was created.
    while (!_creationOrder.empty()) {
        const std::type_index type = _creationOrder.back();
        _creationOrder.pop_back();
        std::shared_ptr<void> instance = std::move(_entries.at(type).instance);
        instance.reset();
    }
    _entries.clear();
}
