#pragma once
// What the model browser lists: the assemblies with their members, and the marks with how many
// bodies carry each, narrowed by a search text; and the isolate and show-all commands, which act
// through the bodies' display modes as the display dialogs do.

#include <string>
#include <vector>

class KelModelContents;

struct KelBrowserNode {
    std::string text;
    // Indices of the bodies the node stands for (an assembly: its members and fittings).
    std::vector<int> bodies;
    std::vector<KelBrowserNode> children;
};

// Each assembly whose name, or the mark of one of its members, holds the search text (letter
// case ignored; an empty text holds everything), with one child per member.
std::vector<KelBrowserNode> KelBrowseAssemblies(const KelModelContents& model,
                                                const std::string& search);
// Each mark (in model order, "-" and unmarked bodies left out) that holds the search text, with
// its bodies.
std::vector<KelBrowserNode> KelBrowseMarks(const KelModelContents& model,
                                           const std::string& search);

// Shows the bodies (a hidden one with faces) and hides every other body.
void KelIsolate(const KelModelContents& model, const std::vector<int>& bodies);
// Highlights exactly the bodies.
void KelHighlightOnly(const KelModelContents& model, const std::vector<int>& bodies);
