/* A module is built from its block library; this unit only gives the
 * module target a source of its own. */
typedef int orvane_module_anchor;
