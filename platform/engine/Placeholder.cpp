// Keeps the engine library non-empty until its first sources land.
namespace rh { int engineLinkAnchor = 0; }
