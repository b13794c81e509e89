// The window library; its sources come with the main window.
