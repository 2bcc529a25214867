// Stands first on the include path of the widget-free core: a core file that
// reaches for a widget, printer or chart header stops here.
#error "The core library is widget-free: widgets, printing and QCustomPlot belong to gui/."
