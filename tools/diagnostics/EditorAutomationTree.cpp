// Lists the Windows module's editor as a screen reader finds it through UI Automation: the editor
// opened in a host's window, and a UI Automation client (on a thread of its own, as a reader is a
// process of its own) walking the elements under that window, each with its control type, name,
// value, toggle state, description and help text. Then it sets a knob's value and toggles a
// switch through their automation patterns and says whether the parameters moved. Where the
// system has no UI Automation client object (Wine 8), it walks the tree with the flat client
// functions (UiaNodeFromHandle, UiaNavigate, UiaGetPropertyValue) instead, which cannot use
// patterns.
//   zunbel_editor_automation_tree
// Prints what the system answered, and what it did not. Exit code 0 when the walk found the
// editor's controls with their names and values and both changes reached the parameters; 1 when
// the system's UI Automation did not answer that far, or not within 90 seconds (so it says how
// far a platform, such as Wine, gets, rather than judging the plug-in alone); 2 when the editor
// did not open.

#include "HostWindow.h"

#include <juce_core/juce_core.h>

#include <initguid.h>
#include <uiautomation.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace
{
    template <typename Interface>
    struct Com
    {
        Com() = default;
        ~Com() { if (p != nullptr) p->Release(); }
        Com (const Com&) = delete;
        Com& operator= (const Com&) = delete;
        Interface* operator->() const { return p; }
        Interface** out() { return &p; }
        Interface* p = nullptr;
    };

    const char* controlTypeName (int id)
    {
        switch (id)
        {
            case UIA_ButtonControlTypeId:      return "button";
            case UIA_CheckBoxControlTypeId:    return "check box";
            case UIA_SliderControlTypeId:      return "slider";
            case UIA_ProgressBarControlTypeId: return "progress bar";
            case UIA_GroupControlTypeId:       return "group";
            case UIA_WindowControlTypeId:      return "window";
            case UIA_PaneControlTypeId:        return "pane";
            case UIA_TextControlTypeId:        return "text";
            case UIA_EditControlTypeId:        return "edit";
            case UIA_CustomControlTypeId:      return "custom";
            default:                           return "other";
        }
    }

    // A property as text, or how the system failed to give it.
    template <typename GetProperty>
    juce::String property (GetProperty&& get, PROPERTYID id)
    {
        VARIANT v;
        VariantInit (&v);
        const auto result = get (id, &v);
        juce::String text;
        if (FAILED (result))
            text = "(failed 0x" + juce::String::toHexString ((int) result) + ")";
        else if (v.vt == VT_BSTR)
            text = "\"" + juce::String (v.bstrVal) + "\"";
        else if (v.vt == VT_I4)
            text = juce::String ((int) v.lVal);
        else if (v.vt == VT_R8)
            text = juce::String (v.dblVal);
        else if (v.vt == VT_BOOL)
            text = v.boolVal != VARIANT_FALSE ? "true" : "false";
        else if (v.vt == VT_EMPTY)
            text = "(none)";
        else if (v.vt == VT_UNKNOWN)
            text = "(not supported)";
        else
            text = "(type " + juce::String ((int) v.vt) + ")";
        VariantClear (&v);
        return text;
    }

    struct Found
    {
        juce::StringArray lines;
        juce::StringArray names;
        juce::StringArray values;
    };

    // One element's line: its control type, name, value and the rest, as far as they are given.
    template <typename GetProperty>
    void describe (GetProperty&& get, int depth, Found& found)
    {
        const auto name = property (get, UIA_NamePropertyId);
        const auto value = property (get, UIA_ValueValuePropertyId);
        const auto typeText = property (get, UIA_ControlTypePropertyId);
        const auto line = juce::String::repeatedString ("  ", depth) + controlTypeName (typeText.getIntValue()) + " " + name
                        + ", value " + value + ", toggle " + property (get, UIA_ToggleToggleStatePropertyId)
                        + ", range value " + property (get, UIA_RangeValueValuePropertyId)
                        + ", description " + property (get, UIA_FullDescriptionPropertyId)
                        + ", help " + property (get, UIA_HelpTextPropertyId);
        found.lines.add (line);
        found.names.add (name);
        found.values.add (value);
    }

    void walk (IUIAutomationTreeWalker* walker, IUIAutomationElement* element, int depth, Found& found)
    {
        describe ([element] (PROPERTYID id, VARIANT* v) { return element->GetCurrentPropertyValue (id, v); }, depth, found);

        Com<IUIAutomationElement> child;
        if (depth > 8 || FAILED (walker->GetFirstChildElement (element, child.out())) || child.p == nullptr)
            return;
        walk (walker, child.p, depth + 1, found);
        for (;;)
        {
            Com<IUIAutomationElement> next;
            if (FAILED (walker->GetNextSiblingElement (child.p, next.out())) || next.p == nullptr)
                break;
            walk (walker, next.p, depth + 1, found);
            std::swap (child.p, next.p);
        }
    }

    // The flat client functions, from the system's library as the framework finds its provider
    // functions.
    struct FlatClient
    {
        FlatClient() : library (LoadLibraryW (L"uiautomationcore.dll"))
        {
            if (library == nullptr)
                return;
            nodeFromHandle = (decltype (nodeFromHandle)) (void*) GetProcAddress (library, "UiaNodeFromHandle");
            getPropertyValue = (decltype (getPropertyValue)) (void*) GetProcAddress (library, "UiaGetPropertyValue");
            navigate = (decltype (navigate)) (void*) GetProcAddress (library, "UiaNavigate");
            nodeFromVariant = (decltype (nodeFromVariant)) (void*) GetProcAddress (library, "UiaHUiaNodeFromVariant");
            nodeRelease = (decltype (nodeRelease)) (void*) GetProcAddress (library, "UiaNodeRelease");
        }

        bool usable() const
        {
            return nodeFromHandle != nullptr && getPropertyValue != nullptr && navigate != nullptr && nodeFromVariant != nullptr
                && nodeRelease != nullptr;
        }

        // The node next to this one in a direction, or null.
        HUIANODE next (HUIANODE node, NavigateDirection direction) const
        {
            UiaCondition always { ConditionType_True };
            UiaCacheRequest request { &always, TreeScope_Element, nullptr, 0, nullptr, 0, AutomationElementMode_Full };
            SAFEARRAY* data = nullptr;
            BSTR structure = nullptr;
            HUIANODE found = nullptr;
            if (SUCCEEDED (navigate (node, direction, &always, &request, &data, &structure)) && data != nullptr)
            {
                LONG index[] { 0, 0 };
                VARIANT v;
                VariantInit (&v);
                if (SUCCEEDED (SafeArrayGetElement (data, index, &v)))
                    nodeFromVariant (&v, &found);
                VariantClear (&v);
            }
            if (data != nullptr)
                SafeArrayDestroy (data);
            SysFreeString (structure);
            return found;
        }

        void walk (HUIANODE node, int depth, Found& found) const
        {
            describe ([this, node] (PROPERTYID id, VARIANT* v) { return getPropertyValue (node, id, v); }, depth, found);
            std::cout << found.lines[found.lines.size() - 1] << "\n";   // as it goes: a system may block further on
            auto child = depth < 8 ? next (node, NavigateDirection_FirstChild) : nullptr;
            while (child != nullptr)
            {
                walk (child, depth + 1, found);
                auto sibling = next (child, NavigateDirection_NextSibling);
                nodeRelease (child);
                child = sibling;
            }
        }

        HMODULE library;
        HRESULT (WINAPI* nodeFromHandle) (HWND, HUIANODE*) = nullptr;
        HRESULT (WINAPI* getPropertyValue) (HUIANODE, PROPERTYID, VARIANT*) = nullptr;
        HRESULT (WINAPI* navigate) (HUIANODE, NavigateDirection, UiaCondition*, UiaCacheRequest*, SAFEARRAY**, BSTR*) = nullptr;
        HRESULT (WINAPI* nodeFromVariant) (VARIANT*, HUIANODE*) = nullptr;
        BOOL (WINAPI* nodeRelease) (HUIANODE) = nullptr;
    };

    // With the flat functions: the tree from the host's window and from the editor's own window.
    bool readWithFlatClient (HWND window)
    {
        FlatClient client;
        if (! client.usable())
        {
            std::cout << "no flat UI Automation client functions either\n";
            return false;
        }
        bool complete = false;
        for (auto [hwnd, what] : { std::pair { window, "the host's window" }, std::pair { GetWindow (window, GW_CHILD), "the editor's window" } })
        {
            HUIANODE node = nullptr;
            const auto result = hwnd != nullptr ? client.nodeFromHandle (hwnd, &node) : E_FAIL;
            if (FAILED (result) || node == nullptr)
            {
                std::cout << "no node for " << what << " (UiaNodeFromHandle: 0x" << juce::String::toHexString ((int) result) << ")\n";
                continue;
            }
            std::cout << "the tree from " << what << ", through UiaNavigate:\n";
            Found found;
            client.walk (node, 0, found);
            client.nodeRelease (node);

            complete = complete || (found.names.contains ("\"GAIN\"") && found.values.contains ("\"0.0 dB\""));
        }
        std::cout << "(the flat functions give no patterns, so nothing is set or toggled)\n";
        return complete;
    }

    // The first element below the root whose name is the given one.
    IUIAutomationElement* findByName (IUIAutomation* automation, IUIAutomationElement* root, const wchar_t* name)
    {
        VARIANT v;
        VariantInit (&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString (name);
        Com<IUIAutomationCondition> condition;
        IUIAutomationElement* element = nullptr;
        if (SUCCEEDED (automation->CreatePropertyCondition (UIA_NamePropertyId, v, condition.out())) && condition.p != nullptr)
            root->FindFirst (TreeScope_Descendants, condition.p, &element);
        VariantClear (&v);
        return element;
    }

    // The reader's side: everything it can find and do, as text; true when it found and did all.
    bool readTheEditor (HWND window)
    {
        Com<IUIAutomation> automation;
        auto result = CoCreateInstance (CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation, (void**) automation.out());
        if (FAILED (result) || automation.p == nullptr)
        {
            std::cout << "no UI Automation client object (CoCreateInstance: 0x" << juce::String::toHexString ((int) result) << ")\n";
            readWithFlatClient (window);
            return false;
        }

        Com<IUIAutomationTreeWalker> walker;
        result = automation->get_RawViewWalker (walker.out());
        if (FAILED (result) || walker.p == nullptr)
        {
            std::cout << "no tree walker (get_RawViewWalker: 0x" << juce::String::toHexString ((int) result) << ")\n";
            return false;
        }

        // From the host's window, as a reader comes to it; if that does not reach the editor, from
        // the editor's own window (the host window's child) too.
        Com<IUIAutomationElement> root;
        Found found;
        for (auto [hwnd, what] : { std::pair { window, "the host's window" }, std::pair { GetWindow (window, GW_CHILD), "the editor's window" } })
        {
            if (hwnd == nullptr)
                continue;
            Com<IUIAutomationElement> element;
            result = automation->ElementFromHandle (hwnd, element.out());
            if (FAILED (result) || element.p == nullptr)
            {
                std::cout << "no element for " << what << " (ElementFromHandle: 0x" << juce::String::toHexString ((int) result) << ")\n";
                continue;
            }
            Found here;
            walk (walker.p, element.p, 0, here);
            std::cout << "the tree from " << what << ", as the raw view walker gives it:\n" << here.lines.joinIntoString ("\n") << "\n";
            if (here.names.contains ("\"GAIN\"") || hwnd != window)
            {
                found = here;
                std::swap (root.p, element.p);
                break;
            }
        }
        if (root.p == nullptr)
            return false;

        bool complete = true;
        for (auto* expected : { "GAIN", "PAN", "WIDTH", "GRAVES MONO HASTA", "FASE L", "FILTRO DC", "NIVEL L", "NIVEL R" })
            if (! found.names.contains ("\"" + juce::String (expected) + "\""))
            {
                std::cout << "not found: " << expected << "\n";
                complete = false;
            }
        if (! found.values.contains ("\"0.0 dB\""))
        {
            std::cout << "not found: the gain knob's value \"0.0 dB\"\n";
            complete = false;
        }

        // Set the gain to -3.5 dB through the value pattern, and toggle "FASE L".
        Com<IUIAutomationElement> gain, phase;
        gain.p = findByName (automation.p, root.p, L"GAIN");
        phase.p = findByName (automation.p, root.p, L"FASE L");
        std::cout << "found by name: GAIN " << (gain.p != nullptr ? "yes" : "no") << ", FASE L " << (phase.p != nullptr ? "yes" : "no") << "\n";

        if (gain.p != nullptr)
        {
            Com<IUIAutomationValuePattern> value;
            result = gain->GetCurrentPatternAs (UIA_ValuePatternId, IID_IUIAutomationValuePattern, (void**) value.out());
            if (SUCCEEDED (result) && value.p != nullptr)
            {
                auto* text = SysAllocString (L"-3.5 dB");
                result = value->SetValue (text);
                SysFreeString (text);
                std::cout << "GAIN value pattern SetValue (\"-3.5 dB\"): 0x" << juce::String::toHexString ((int) result) << "\n";
            }
            else
            {
                std::cout << "GAIN: no value pattern (0x" << juce::String::toHexString ((int) result) << ")\n";
                complete = false;
            }
        }
        else
            complete = false;

        if (phase.p != nullptr)
        {
            Com<IUIAutomationTogglePattern> toggle;
            result = phase->GetCurrentPatternAs (UIA_TogglePatternId, IID_IUIAutomationTogglePattern, (void**) toggle.out());
            if (SUCCEEDED (result) && toggle.p != nullptr)
                std::cout << "FASE L toggle pattern Toggle: 0x" << juce::String::toHexString ((int) toggle->Toggle()) << "\n";
            else
            {
                std::cout << "FASE L: no toggle pattern (0x" << juce::String::toHexString ((int) result) << ")\n";
                complete = false;
            }
        }
        else
            complete = false;

        return complete;
    }

    double normalised (vst3_host::Plugin& plugin, const char* title)
    {
        for (const auto& info : plugin.parameterInfos())
            if (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title))) == title)
                return plugin.normalisedValue (info.id);
        return -1.0;
    }
}

int main()
{
    std::cout << std::unitbuf;
    vst3_host::LoadedModule module;
    vst3_host::Plugin plugin (module);
    if (! plugin.isValid())
    {
        std::cerr << "the module did not load: " << vst3_host::loadError() << "\n";
        return 2;
    }

    bool complete = false;
    {
        HostWindow window (plugin);
        if (! window.isOpen())
        {
            std::cerr << "the editor did not open in a window\n";
            return 2;
        }
        pumpMessages (1500);

        // A system whose UI Automation blocks the window's thread (Wine 8 does, navigating to a
        // child) is given a minute and a half in all.
        std::thread ([]
        {
            Sleep (90000);
            std::cout << "UI Automation did not answer within 90 seconds (the window's thread is blocked)\n";
            std::_Exit (1);
        }).detach();

        std::atomic<bool> done { false };
        std::thread reader ([&]
        {
            CoInitializeEx (nullptr, COINIT_MULTITHREADED);
            complete = readTheEditor (window.handle());
            CoUninitialize();
            done = true;
        });
        while (! done)
            pumpMessages (20);
        reader.join();
        pumpMessages (500);
    }

    const auto gain = normalised (plugin, "Gain"), phase = normalised (plugin, "Invert L");
    const bool moved = std::abs (gain - (-3.5 + 24.0) / 48.0) < 1.0e-6 && phase == 1.0;
    std::cout << "after the changes: Gain at " << gain << " (-3.5 dB is " << (-3.5 + 24.0) / 48.0 << "), Invert L at " << phase << "\n";
    plugin.close();
    return complete && moved ? 0 : 1;
}
