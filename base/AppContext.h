#pragma once
// What logic classes and screens are built with: the data module, settings, process-wide state
// and the seams. The application owns all of them; a context only refers to them.

class AppPaths;
class Clock;
class Prompter;
class Settings;
class TDM;
struct AppState;

struct AppContext {
    const AppPaths& paths;
    TDM& dm;
    Settings& settings;
    AppState& state;
    Clock& clock;
    Prompter& prompter;
};
