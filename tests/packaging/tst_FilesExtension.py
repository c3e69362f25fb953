"""The menu items that the extension gives Files (Nautilus), loaded as python3-nautilus loads it,
with stand-ins for the Nautilus, GObject and GLib bindings that record what it starts.

    python3 tests/packaging/tst_FilesExtension.py EXTENSION LANGS_FOLDER
"""
import importlib.util
import pathlib
import re
import sys
import types
import unittest

EXTENSION = pathlib.Path(sys.argv[1])
LANGS = pathlib.Path(sys.argv[2])

ENGLISH = {
    "split": "Split with Pellacorn",
    "join": "Join with Pellacorn",
    "checksum": "Checksum with Pellacorn",
}


class MenuItem:
    """Nautilus.MenuItem: a label, and the handlers that run when the user picks it."""

    def __init__(self, name, label, icon=None, tip=None):
        self.name = name
        self.label = label
        self.handlers = []

    def connect(self, signal, handler, *data):
        if signal != "activate":
            raise TypeError(f"MenuItem has no signal {signal!r}")
        self.handlers.append((handler, data))

    def pick(self):
        for handler, data in self.handlers:
            handler(self, *data)


class FileInfo:
    """Nautilus.FileInfo of a file at `path`."""

    def __init__(self, path, scheme="file", directory=False):
        self.path = path
        self.scheme = scheme
        self.directory = directory

    def get_uri_scheme(self):
        return self.scheme

    def is_directory(self):
        return self.directory

    def get_name(self):
        return pathlib.PurePosixPath(self.path).name

    def get_location(self):
        return types.SimpleNamespace(get_path=lambda: self.path)


class Bindings:
    """The gi modules as Debian 12's python3-nautilus offers them, recording each start."""

    SEARCH_PATH = object()

    def __init__(self):
        self.languages = ["C"]
        self.started = []
        self.gi = types.ModuleType("gi")
        self.gi.require_version = self.require_version
        repository = types.ModuleType("gi.repository")
        repository.GLib = types.SimpleNamespace(
            get_language_names=lambda: list(self.languages),
            spawn_async=self.spawn_async,
            SpawnFlags=types.SimpleNamespace(SEARCH_PATH=self.SEARCH_PATH),
        )
        repository.GObject = types.SimpleNamespace(GObject=type("GObject", (), {}))
        repository.Nautilus = types.SimpleNamespace(
            MenuProvider=type("MenuProvider", (), {}), MenuItem=MenuItem
        )
        self.gi.repository = repository

    @staticmethod
    def require_version(namespace, version):
        if (namespace, version) != ("Nautilus", "4.0"):
            raise ValueError(f"Namespace {namespace} not available for version {version}")

    def spawn_async(self, argv, flags=0, **_):
        self.started.append((list(argv), flags))
        return (1234, None, None, None)

    def load(self):
        sys.modules["gi"] = self.gi
        sys.modules["gi.repository"] = self.gi.repository
        spec = importlib.util.spec_from_file_location("pellacorn_files_menu", EXTENSION)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        return module


class FilesExtension(unittest.TestCase):
    def setUp(self):
        self.bindings = Bindings()
        self.menu = self.bindings.load().PellacornMenu()

    def items(self, *files):
        return self.menu.get_file_items(list(files))

    def test_each_item_starts_pellacorn_with_the_file(self):
        cases = [
            ("any file", "/home/ann/holiday 2024.mkv", [
                ("split", ["pellacorn", "/home/ann/holiday 2024.mkv"]),
                ("checksum", ["pellacorn", "--checksum", "/home/ann/holiday 2024.mkv"]),
            ]),
            ("a first piece", "/home/ann/holiday.mkv.001", [
                ("split", ["pellacorn", "/home/ann/holiday.mkv.001"]),
                ("join", ["pellacorn", "/home/ann/holiday.mkv.001"]),
                ("checksum", ["pellacorn", "--checksum", "/home/ann/holiday.mkv.001"]),
            ]),
            ("a later piece", "/home/ann/holiday.mkv.002", [
                ("split", ["pellacorn", "/home/ann/holiday.mkv.002"]),
                ("checksum", ["pellacorn", "--checksum", "/home/ann/holiday.mkv.002"]),
            ]),
            ("a name that ends in 001 but is no piece", "/home/ann/budget.2001", [
                ("split", ["pellacorn", "/home/ann/budget.2001"]),
                ("checksum", ["pellacorn", "--checksum", "/home/ann/budget.2001"]),
            ]),
            ("a name a shell would read otherwise", "/tmp/it's \"$HOME\"; *.001", [
                ("split", ["pellacorn", "/tmp/it's \"$HOME\"; *.001"]),
                ("join", ["pellacorn", "/tmp/it's \"$HOME\"; *.001"]),
                ("checksum", ["pellacorn", "--checksum", "/tmp/it's \"$HOME\"; *.001"]),
            ]),
        ]
        for case, path, expected in cases:
            with self.subTest(case):
                items = self.items(FileInfo(path))
                self.assertEqual([item.name for item in items],
                                 ["Pellacorn::" + name for name, _ in expected])
                for item, (name, command) in zip(items, expected):
                    self.bindings.started.clear()
                    item.pick()
                    self.assertEqual(self.bindings.started, [(command, Bindings.SEARCH_PATH)],
                                     name)

    def test_nothing_on_what_pellacorn_does_not_take(self):
        cases = [
            ("a folder", [FileInfo("/home/ann/films", directory=True)]),
            ("a file on a server", [FileInfo("/share/x.mkv.001", scheme="sftp")]),
            ("two files", [FileInfo("/home/ann/a.001"), FileInfo("/home/ann/b")]),
            ("no file", []),
        ]
        for case, files in cases:
            with self.subTest(case):
                self.assertEqual(self.items(*files), [])

    def test_labels_in_the_users_language(self):
        cases = [
            ("German", ["de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"],
             ["Mit Pellacorn teilen", "Mit Pellacorn verbinden", "Prüfsumme mit Pellacorn"]),
            ("Brazilian Portuguese", ["pt_BR.UTF-8", "pt_BR", "pt.UTF-8", "pt", "C"],
             ["Dividir com o Pellacorn", "Unir com o Pellacorn",
              "Soma de verificação com o Pellacorn"]),
            ("a language without labels of its own", ["sv_SE.UTF-8", "sv_SE", "sv", "C"],
             list(ENGLISH.values())),
            ("no language", ["C"], list(ENGLISH.values())),
        ]
        for case, languages, labels in cases:
            with self.subTest(case):
                self.bindings.languages = languages
                items = self.items(FileInfo("/home/ann/holiday.mkv.001"))
                self.assertEqual([item.label for item in items], labels)

    def test_every_language_file_has_its_labels(self):
        locales = [re.search(r"^LOCALE=(\w+)", path.read_text(encoding="utf-8"), re.M)
                   for path in sorted(LANGS.glob("*.ini"))]
        self.assertTrue(locales and all(locales), "every language file names its locale")
        for locale in {match[1] for match in locales} - {"en"}:
            with self.subTest(locale):
                self.bindings.languages = [locale, "C"]
                labels = [item.label for item in self.items(FileInfo("/tmp/a.001"))]
                self.assertEqual([label in ENGLISH.values() for label in labels], [False] * 3)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
