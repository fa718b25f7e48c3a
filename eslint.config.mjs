// The page's linter: the rules that catch real faults (a name used but never defined or defined
// twice, a variable that hides another, a value never used, a duplicate key, a case that falls
// through). Formatting is Prettier's.
import js from "@eslint/js";
import globals from "globals";

const fehler = {
  ...js.configs.recommended.rules,
  "no-shadow": "error",
  "no-unused-vars": ["error", { caughtErrors: "none" }],
};

export default [
  { ignores: ["build/", "node_modules/"] },
  {
    // The page's modules; the shell's object `huelle` is there before they run.
    files: ["ui/skript/**/*.js"],
    languageOptions: {
      sourceType: "module",
      globals: { ...globals.browser, huelle: "readonly" },
    },
    rules: fehler,
  },
  {
    // The shell's object for the page: a transport script and huelle.js share one function scope,
    // the transport giving `weg` (the window's after the file server's `dateiserver`) and huelle.js
    // giving `huelle` to the page.
    files: ["app/seitenobjekt/**/*.js"],
    languageOptions: { sourceType: "script", globals: globals.browser },
    rules: {
      ...fehler,
      "no-unused-vars": ["error", { caughtErrors: "none", varsIgnorePattern: "^(weg|huelle)$" }],
    },
  },
  {
    files: ["app/seitenobjekt/huelle.js"],
    languageOptions: { globals: { weg: "readonly" } },
  },
  {
    files: ["app/seitenobjekt/weg_webkit.js"],
    languageOptions: { globals: { dateiserver: "readonly" } },
  },
  {
    // The page tests and the benchmarks: node, with functions that run inside the page, which
    // reach the page's parts through its one global object `zarvik`.
    files: ["tests/ui/**/*.mjs", "scripts/**/*.mjs", "eslint.config.mjs"],
    languageOptions: {
      sourceType: "module",
      globals: { ...globals.node, ...globals.browser, huelle: "readonly", zarvik: "readonly" },
    },
    rules: fehler,
  },
];
