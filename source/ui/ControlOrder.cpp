/*
 * Answers each focus question by filtering the stored list afresh, so a control hidden or disabled
 * since the last call drops out at once. The next and previous lookups share one search and differ
 * only in direction, while the default is the front of the filtered list under a parent. The
 * stored pointers are not owned, and filtering dereferences them, so the components must outlive
 * their use here.
 */
#include "ControlOrder.h"

#include <algorithm>

ControlOrder::ControlOrder (std::vector<juce::Component*> list, Purpose p) : components (std::move (list)), purpose (p) {}

std::vector<juce::Component*> ControlOrder::taking() const
{
    std::vector<juce::Component*> result;
    for (auto* c : components)
        if (c->isVisible() && c->isEnabled() && (purpose == Purpose::reading || c->getWantsKeyboardFocus()))
            result.push_back (c);
    return result;
}

juce::Component* ControlOrder::step (juce::Component* current, int direction) const
{
    const auto list = taking();
    const auto at = std::find_if (list.begin(), list.end(),
                                  [current] (juce::Component* c) { return c == current || c->isParentOf (current); });
    // Also the way out when current is null or its listed component has dropped out of the
    // filtered list.
    if (at == list.end())
        return nullptr;

    // Signed, so that stepping back from 0 gives -1 and fails the range check. The order does not
    // wrap: with three taking part, next from index 2 gives 3 and returns null.
    const auto index = (at - list.begin()) + direction;
    return index >= 0 && index < (std::ptrdiff_t) list.size() ? list[(size_t) index] : nullptr;
}

juce::Component* ControlOrder::getNextComponent (juce::Component* current) { return step (current, 1); }

juce::Component* ControlOrder::getPreviousComponent (juce::Component* current) { return step (current, -1); }

std::vector<juce::Component*> ControlOrder::getAllComponents (juce::Component* parent)
{
    auto list = taking();
    list.erase (std::remove_if (list.begin(), list.end(),
                                [parent] (juce::Component* c) { return parent != nullptr && ! parent->isParentOf (c); }),
                list.end());
    return list;
}

juce::Component* ControlOrder::getDefaultComponent (juce::Component* parent)
{
    const auto list = getAllComponents (parent);
    return list.empty() ? nullptr : list.front();
}
