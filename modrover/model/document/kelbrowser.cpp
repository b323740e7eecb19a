/*
 * Turns assemblies and marks into text nodes that refer to bodies by their index in model.bodies,
 * and applies lists of such indices back to the bodies as display modes or highlights. The indices
 * hold only while the order of model.bodies stays the same, so nodes must be built again after
 * bodies are added, removed or reordered. Both listings lower the search text once and compare it
 * with lowered names.
 */
#include "kelbrowser.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "kelglassembly.h"
#include "kelglbody.h"
#include "kelglfittings.h"
#include "kelglmember.h"
#include "kelmodelcontents.h"

namespace {
std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can have.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// lowerSearch must already be in lower case, as only text is lowered here.
bool Holds(const std::string& text, const std::string& lowerSearch) {
    return lowerSearch.empty() || Lower(text).find(lowerSearch) != std::string::npos;
}

std::unordered_map<const KelGLBody*, int> IndexOf(const KelModelContents& model) {
    std::unordered_map<const KelGLBody*, int> index;
    index.reserve(model.bodies.size());
    for (std::size_t i = 0; i < model.bodies.size(); ++i)
        index.emplace(model.bodies[i], static_cast<int>(i));
    return index;
}
} // namespace

std::vector<KelBrowserNode> KelBrowseAssemblies(const KelModelContents& model,
                                                const std::string& search) {
    const std::string s = Lower(search);
    std::vector<KelBrowserNode> out;
    if (model.assemblies.empty())
        return out;
    const auto index = IndexOf(model);
    // A body that is not in model.bodies has no index and is left out.
    auto add = [&](const KelGLBody* b, std::vector<int>& to) {
        if (const auto it = index.find(b); it != index.end())
            to.push_back(it->second);
    };
    for (const KelGLAssembly* a : model.assemblies) {
        KelBrowserNode node{a->Name(), {}, {}};
        bool match = Holds(a->Name(), s);
        for (const KelGLMember* m : a->Members()) {
            const std::string mark = KelMarkText(*m);
            KelBrowserNode child{mark + " #" + std::to_string(m->Number()), {}, {}};
            add(m, child.bodies);
            // One matching member keeps the whole assembly, and its other members stay listed as
            // children.
            match = match || Holds(mark, s);
            node.bodies.insert(node.bodies.end(), child.bodies.begin(), child.bodies.end());
            node.children.push_back(std::move(child));
        }
        for (const KelGLBody* f : a->Fittings())
            add(f, node.bodies);
        if (match)
            out.push_back(std::move(node));
    }
    return out;
}

std::vector<KelBrowserNode> KelBrowseMarks(const KelModelContents& model,
                                           const std::string& search) {
    const std::string s = Lower(search);
    std::vector<KelBrowserNode> out;
    // Maps a mark to its position in out; a position stays valid when out grows, a pointer might
    // not. Marks A, B, A give A 0 and B 1, and bodies 0 and 2 gather under A.
    std::unordered_map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < model.bodies.size(); ++i) {
        const std::string mark = KelMarkText(*model.bodies[i]);
        if (mark.empty() || mark == "-")
            continue;
        auto [it, fresh] = at.emplace(mark, out.size());
        if (fresh)
            out.push_back({mark, {}, {}});
        out[it->second].bodies.push_back(static_cast<int>(i));
    }
    // Filtering waits until the grouping is done, since erasing earlier would shift the positions
    // held in the map.
    std::erase_if(out, [&](const KelBrowserNode& n) { return !Holds(n.text, s); });
    return out;
}

void KelIsolate(const KelModelContents& model, const std::vector<int>& bodies) {
    std::vector<bool> keep(model.bodies.size(), false);
    for (int i : bodies)
        if (i >= 0 && static_cast<std::size_t>(i) < keep.size())
            keep[static_cast<std::size_t>(i)] = true;
    for (std::size_t i = 0; i < model.bodies.size(); ++i) {
        KelGLBody* b = model.bodies[i];
        if (!keep[i])
            b->SetDisplayMode(0);
        else if (b->GetDisplayMode() == 0)
            b->SetDisplayMode(2);
    }
}

void KelHighlightOnly(const KelModelContents& model, const std::vector<int>& bodies) {
    for (KelGLBody* b : model.bodies)
        b->SetHighlight(false);
    for (int i : bodies)
        if (i >= 0 && static_cast<std::size_t>(i) < model.bodies.size())
            model.bodies[static_cast<std::size_t>(i)]->SetHighlight(true);
}
