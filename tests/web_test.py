#!/usr/bin/python3
"""The web page in a real browser.

Serves dist/web (scripts/web) from 127.0.0.1 with a server of its own that
notes every request, drives headless Chromium through Selenium, gives the
page's file input real files, waits for the downloads, and compares each
byte for byte with what tavrik writes for the same file, its warnings and
errors with what tavrik prints. Last, it checks that the server saw no
request but for the page's own files.

    TAVRIK=build/default/tavrik python3 tests/web_test.py
"""

import functools
import http.server
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

SOURCE = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(SOURCE / "tests"))
import zones_model  # noqa: E402  (beside this file)
PAGE = SOURCE / "dist" / "web"
TAVRIK = os.path.abspath(os.environ.get("TAVRIK", SOURCE / "build" / "default" / "tavrik"))
# The page with a module too small for any conversion (scripts/test-web).
SMALL_PAGE = SOURCE / os.environ.get("SMALL_PAGE", "build/web-small-page")
PAGE_FILES = {"/", "/index.html", "/style.css", "/page.js", "/protocol.js", "/worker.js", "/zip.js", "/tavrik.js", "/tavrik.wasm",
              "/service-worker.js", "/manifest.webmanifest", "/icon-192.png", "/icon-512.png"}
# The screenshots at a desktop's and a phone's width; TAVRIK_SCREENSHOTS=doc
# scripts/test-web refreshes the two that doc/ holds.
SCREENSHOTS = SOURCE / os.environ.get("TAVRIK_SCREENSHOTS", "build/screenshots")
WAIT = 60  # seconds
# The tz data the zone table was made from, which zdump reads for the model.
ZONEINFO = os.environ.get("TAVRIK_ZONEINFO", "/usr/share/zoneinfo")
# The browser's zone, which the Zone field's `local` stands for: one that
# the tz database keeps under an older name too.
BROWSER_ZONE = "Asia/Kolkata"

HEADER = "Waypoint export\r\nDatum,WGS 84\r\nFields,Kind,Number,Name\r\nCount,3\r\n"


def record(number, date_field, stamp, remark=""):
    return f"WP,{number},POINT {number},46.5,{date_field},11.7,18,1,0,100.0,{stamp},{remark}"


# The test files, written here: each a case the page must get right.
FILES = {
    "crlf.wpt": (HEADER + record(1, "", "05-MAY-09 1:20:30PM", "a") + "\r\n"
                 + record(2, "  39937.0000000", "MAY 06 2009 10:00:00AM") + "\r\n").encode(),
    "lf.wpt": (HEADER.replace("\r\n", "\n") + record(1, "", "2009-05-05T13:20:30Z") + "\n"
               + record(2, "0", "31-DEC-99 11:59:59PM", "last")).encode(),
    "warnings.wpt": (record(0, "", "05-MAY-09 1:20:30PM") + "\r\nDatum\r\nFields\r\nCount\r\n"
                     + record(1, "", "not a stamp") + "\r\n" + record(2, "", "05-MAY-09 8:00:00AM") + "\r\n"
                     + record(3, "", "") + "\r\n" + record(4, "", "05-MAY-09 1:20 30PM") + "\r\n"
                     + record(5, "", "29-FEB-09 1:20:30PM") + "\r\n").encode(),
    "utf16.wpt": ("\ufeff" + HEADER + record(1, "", "05-MAY-09 1:20:30PM") + "\r\n").encode("utf-16-le"),
    "dotted.wpt": (HEADER + record(1, "", "05.05.2009 13:20") + "\r\n").encode(),
    "cr.wpt": (HEADER + record(1, "", "05-MAY-09 1:20:30PM") + "\r\n").replace("\r\n", "\r").encode(),
    "header.wpt": HEADER.encode(),
}


def large_file(records=40000):
    """More than a few of the conversion's 256 KiB blocks, with every kind of line."""
    lines = [HEADER.rstrip("\r\n")]
    for number in range(1, records + 1):
        stamp = f"{number % 28 + 1:02d}-MAY-09 {number % 12 + 1}:{number % 60:02d}:{number % 59:02d}PM"
        if number % 997 == 0:
            stamp = "no stamp"
        lines.append(record(number, "", stamp, "é" if number % 2 else ""))
    return ("\r\n".join(lines) + "\r\n").encode("latin-1")


class RecordingServer(http.server.ThreadingHTTPServer):
    """Serves the page and notes each request: method, path, body length."""

    requests = []


class UncachedHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the page with HTTP caching off, so that only its service worker can keep its files."""

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def start_chromium(work, downloads):
    """Headless Chromium with a profile of its own in `work`, downloading into `downloads`."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={work / 'profile'}", "--window-size=1200,900"):
        options.add_argument(flag)
    options.add_experimental_option("prefs", {
        "download.default_directory": str(downloads),
        "download.prompt_for_download": False,
        "profile.default_content_setting_values.automatic_downloads": 1,
    })
    service = Service("/usr/bin/chromedriver", env=dict(os.environ, TZ=BROWSER_ZONE))
    driver = webdriver.Chrome(service=service, options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(downloads)})
    return driver


class RecordingHandler(http.server.SimpleHTTPRequestHandler):
    def note(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.server.requests.append((self.command, self.path, length))

    def do_GET(self):
        self.note()
        super().do_GET()

    def do_HEAD(self):
        self.note()
        super().do_HEAD()

    def do_POST(self):
        self.note()
        self.send_error(405)

    do_PUT = do_POST

    def log_message(self, *args):
        pass


def tavrik(folder, names, *options):
    """What tavrik writes and prints for the files in `folder`: outputs by name, and its message lines."""
    run = subprocess.run([TAVRIK, "-q", *options, *names], cwd=folder, capture_output=True, check=False)
    outputs = {}
    for name in names:
        output = folder / (name[:-4] + "_.wpt")
        if output.exists():
            outputs[name] = output.read_bytes()
    return outputs, run.stdout.decode("utf-8").splitlines()


class WebPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="tavrik-web-"))
        cls.inputs = cls.work / "inputs"
        cls.downloads = cls.work / "downloads"
        cls.inputs.mkdir()
        cls.downloads.mkdir()
        for name, content in FILES.items():
            (cls.inputs / name).write_bytes(content)
        (cls.inputs / "large.wpt").write_bytes(large_file())
        # About 21 MB: the output fills the worker's pieces of 8 MiB twice and more.
        (cls.inputs / "huge.wpt").write_bytes(large_file(300000))
        shutil.copy(SOURCE / "examples" / "trip.wpt", cls.inputs / "trip.wpt")

        handler = functools.partial(RecordingHandler, directory=str(PAGE))
        cls.server = RecordingServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/"

        cls.driver = start_chromium(cls.work, cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.work, ignore_errors=True)

    # --- driving the page

    def open_page(self, forms="", shift="", zone=""):
        self.driver.get(self.url)
        WebDriverWait(self.driver, WAIT).until(
            lambda driver: driver.find_element(By.TAG_NAME, "body").get_attribute("data-state") == "ready")
        if forms or shift or zone:
            self.driver.find_element(By.CSS_SELECTOR, "#options summary").click()
            self.driver.find_element(By.ID, "forms").send_keys(forms)
            self.driver.find_element(By.ID, "shift").send_keys(shift)
            if zone:
                self.driver.find_element(By.ID, "zone").send_keys(zone, Keys.ENTER)

    def convert(self, names, forms="", shift="", zone=""):
        """The page's results for the files named, each as a dict."""
        self.open_page(forms, shift, zone)
        paths = "\n".join(str(self.inputs / name) for name in names)
        self.driver.find_element(By.ID, "files").send_keys(paths)
        WebDriverWait(self.driver, WAIT).until(
            lambda driver: driver.find_element(By.TAG_NAME, "body").get_attribute("data-state") == "done")
        results = []
        for item in self.driver.find_elements(By.CSS_SELECTOR, "#results li.file"):
            def texts(selector, within=item):
                return [found.text for found in within.find_elements(By.CSS_SELECTOR, selector)]
            rows = [texts("th, td", row) for row in item.find_elements(By.CSS_SELECTOR, "table.preview tbody tr")]
            links = item.find_elements(By.CSS_SELECTOR, "a.download")
            results.append({
                "name": item.get_attribute("data-name"),
                "messages": texts(".error") + texts(".warning"),
                "converted": texts(".converted"),
                "link": links[0] if links else None,
                "rows": rows,
                "unchanged_rows": len(item.find_elements(By.CSS_SELECTOR, "table.preview tr.unchanged")),
            })
        return results

    def download(self, link, downloads=None):
        """The bytes of the file behind a download link, once the browser has written it."""
        downloads = downloads or self.downloads
        name = link.get_attribute("download")
        target = downloads / name
        if target.exists():
            target.unlink()
        link.click()
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            if target.exists() and not (downloads / (name + ".crdownload")).exists():
                data = target.read_bytes()
                target.unlink()
                return data
            time.sleep(0.05)
        self.fail(f"no download of {name}: {sorted(path.name for path in downloads.iterdir())}")

    def expected(self, names, *options):
        folder = self.work / "expected"
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir()
        for name in names:
            shutil.copy(self.inputs / name, folder / name)
        return tavrik(folder, names, *options)

    # --- the cases

    def test_each_file_converts_as_tavrik_converts_it(self):
        for name in ("trip.wpt", "crlf.wpt", "lf.wpt", "warnings.wpt", "utf16.wpt", "cr.wpt", "header.wpt",
                     "large.wpt", "huge.wpt"):
            with self.subTest(name):
                outputs, messages = self.expected([name])
                [result] = self.convert([name])
                self.assertEqual(result["messages"], messages)
                self.assertEqual(result["link"].get_attribute("download"), name[:-4] + "_.wpt")
                self.assertEqual(self.download(result["link"]), outputs[name])

    def test_the_converted_count(self):
        [result] = self.convert(["trip.wpt"])
        self.assertEqual(result["converted"], ["converted trip.wpt -> trip_.wpt: 12 record(s)"])

    def test_the_preview_shows_the_first_records_as_read_and_written(self):
        [result] = self.convert(["trip.wpt"])
        rows = result["rows"]
        self.assertEqual(len(rows), 10)
        self.assertEqual(rows[0], ["5", '"05-MAY-09 8:02:11AM"', "5 May 2009, 08:02:11", "39938.3348495"])
        self.assertEqual(rows[5], ["10", '"05-MAY-09 1:20:30PM"', "5 May 2009, 13:20:30", "39938.5559028"])
        [warned] = self.convert(["warnings.wpt"])
        self.assertEqual(warned["rows"][0], ["5", '"not a stamp"', "no time stamp: left unchanged", "(unchanged)"])
        self.assertEqual(warned["rows"][3], ["8", '"05-MAY-09 1:20 30PM"', "doubtful time stamp: left unchanged",
                                             "(unchanged)"])
        self.assertEqual(warned["unchanged_rows"], 3)

    def test_the_forms_and_the_shift(self):
        outputs, messages = self.expected(["dotted.wpt"], "--format", "%d.%m.%Y %H:%M", "--shift", "+2")
        [result] = self.convert(["dotted.wpt"], forms="%d.%m.%Y %H:%M", shift="+2")
        self.assertEqual(result["messages"], messages)
        self.assertEqual(self.download(result["link"]), outputs["dotted.wpt"])
        self.assertEqual(result["rows"][0], ["5", '"05.05.2009 13:20"', "5 May 2009, 13:20:00",
                                             "5 May 2009, 15:20:00", "39938.6388889"])

    def test_a_wrong_option_says_what_tavrik_says(self):
        for option, value, field in (("--shift", "2", "shift"), ("--format", "%d/%Q", "forms"),
                                     ("--zone", "Europe/Berln", "zone")):
            with self.subTest(option):
                run = subprocess.run([TAVRIK, option, value, "x.wpt"], capture_output=True, check=False)
                self.convert(["trip.wpt"], **{field: value})
                error = self.driver.find_element(By.ID, "options-error")
                [expected] = [line for line in run.stdout.decode().splitlines() if line.startswith("error:")]
                # The page's zone errors send to its list, where the command's send to --list-zones.
                expected = expected.replace("(tavrik --list-zones lists them all)", "(the Zone field's list holds them all)")
                self.assertEqual(error.text, expected)
                self.assertEqual(self.driver.find_element(By.ID, field).get_attribute("aria-invalid"), "true")
                self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#results li.file"), [])
                # Right below the field it is about, and in view.
                self.assertEqual(self.driver.execute_script(
                    "return document.getElementById(arguments[0]).nextElementSibling.id", field), "options-error")
                self.assertTrue(self.driver.execute_script("""
                    const box = document.getElementById('options-error').getBoundingClientRect();
                    return box.top >= 0 && box.bottom <= window.innerHeight;"""))

    def test_several_files_at_once_and_as_one_zip(self):
        names = ["crlf.wpt", "lf.wpt", "trip.wpt", "warnings.wpt"]  # in the byte order the page takes them
        outputs, messages = self.expected(names)
        results = self.convert(names)
        self.assertEqual([result["name"] for result in results], names)
        self.assertEqual([m for result in results for m in result["messages"]], messages)
        for name, result in zip(names, results):
            self.assertEqual(self.download(result["link"]), outputs[name])
        zip_link = self.driver.find_element(By.CSS_SELECTOR, "#all a.download")
        archive = self.work / "converted.zip"
        archive.write_bytes(self.download(zip_link))
        with zipfile.ZipFile(archive) as opened:
            self.assertIsNone(opened.testzip())
            self.assertEqual(opened.namelist(), [name[:-4] + "_.wpt" for name in names])
            for name in names:
                self.assertEqual(opened.read(name[:-4] + "_.wpt"), outputs[name])

    def test_dropped_files_convert_as_chosen_ones(self):
        outputs, messages = self.expected(["crlf.wpt", "lf.wpt"])
        self.open_page()
        # A drop as the browser makes it, of files made in the page from the test's bytes.
        self.driver.execute_script("""
            const transfer = new DataTransfer();
            for (const [name, bytes] of arguments[0]) transfer.items.add(new File([new Uint8Array(bytes)], name));
            document.getElementById('choose').dispatchEvent(
                new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
        """, [[name, list(FILES[name])] for name in ("crlf.wpt", "lf.wpt")])
        WebDriverWait(self.driver, WAIT).until(
            lambda driver: driver.find_element(By.TAG_NAME, "body").get_attribute("data-state") == "done")
        links = self.driver.find_elements(By.CSS_SELECTOR, "#results a.download")
        self.assertEqual([self.download(link) for link in links], [outputs["crlf.wpt"], outputs["lf.wpt"]])
        self.assertEqual(messages, [])

    def test_a_folder_chosen_converts_as_tavrik_r(self):
        maps = self.work / "maps"
        shutil.rmtree(maps, ignore_errors=True)
        (maps / "b").mkdir(parents=True)
        (maps / ".hidden").mkdir()
        (maps / "a.wpt").write_bytes(FILES["crlf.wpt"])
        (maps / "a_.wpt").write_bytes(b"the output of an earlier run\r\n")
        (maps / "b.wpt").write_bytes(FILES["lf.wpt"])
        (maps / "c.wpt").write_bytes(FILES["lf.wpt"])
        (maps / "b" / "x.WPT").write_bytes(FILES["lf.wpt"])
        (maps / ".hidden" / "c.wpt").write_bytes(FILES["crlf.wpt"])
        (maps / "notes.txt").write_bytes(FILES["crlf.wpt"])
        expected = self.work / "maps-expected"
        shutil.rmtree(expected, ignore_errors=True)
        shutil.copytree(maps, expected)
        run = subprocess.run([TAVRIK, "-v", "-r", "maps"], cwd=self.work / "maps-expected" / "..",
                             capture_output=True, check=True)
        shutil.rmtree(expected)
        shutil.copytree(maps, expected)
        subprocess.run([TAVRIK, "-q", "-r", str(expected)], capture_output=True, check=True)
        # The command's order: a folder's files first, then its subfolders.
        order = [line.split(" ")[1] for line in run.stdout.decode().splitlines() if line.startswith("converted maps")]
        self.assertEqual(order, ["maps/a.wpt", "maps/b.wpt", "maps/c.wpt", "maps/b/x.WPT"])

        self.open_page()
        self.driver.find_element(By.ID, "folder").send_keys(str(maps))
        WebDriverWait(self.driver, WAIT).until(
            lambda driver: driver.find_element(By.TAG_NAME, "body").get_attribute("data-state") == "done")
        names = [item.get_attribute("data-name")
                 for item in self.driver.find_elements(By.CSS_SELECTOR, "#results li.file")]
        self.assertEqual(names, order)
        archive = self.work / "folder.zip"
        archive.write_bytes(self.download(self.driver.find_element(By.CSS_SELECTOR, "#all a.download")))
        with zipfile.ZipFile(archive) as opened:
            self.assertEqual(opened.namelist(), ["maps/a_.wpt", "maps/b_.wpt", "maps/c_.wpt", "maps/b/x_.wpt"])
            self.assertEqual(opened.read("maps/a_.wpt"), (expected / "a_.wpt").read_bytes())
            self.assertEqual(opened.read("maps/b/x_.wpt"), (expected / "b" / "x_.wpt").read_bytes())

    def test_a_folder_passes_over_the_outputs_of_an_earlier_run(self):
        self.open_page()
        # The worker as the page hands it a folder's files: a.wpt and a_.wpt,
        # its output; and a_.wpt given alone, which is converted.
        planned = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const file = (name) => new File([arguments[0]], name);
            const files = [{file: file('a.wpt'), path: 'f/a.wpt', inFolder: true},
                           {file: file('a_.wpt'), path: 'f/a_.wpt', inFolder: true},
                           {file: file('a_.wpt'), path: 'a_.wpt', inFolder: false}];
            const worker = new Worker('worker.js');
            worker.onmessage = (event) => {
                if (event.data.kind === 'plan') done(event.data.steps.map((step) => [step.entry, step.output]));
            };
            worker.postMessage({kind: 'convert', files, options: {forms: '', shift: '', zone: '', browserZone: ''}});
        """, FILES["crlf.wpt"].decode())
        self.assertEqual(planned, [[2, "a__.wpt"], [0, "f/a_.wpt"]])

    def test_files_chosen_together_as_tavrik_names_them(self):
        folder = self.work / "together"
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir()
        names = ["trip.wpt", "trip.txt", "trip_.wpt", "Überfahrt ñ.wpt"]
        for name in names:
            (folder / name).write_bytes(FILES["crlf.wpt"])
        # The command in the order the page takes them: the bytes of their names.
        ordered = sorted(names, key=lambda name: name.encode())
        run = subprocess.run([TAVRIK, *ordered], cwd=folder, capture_output=True, check=False)
        expected = [line for line in run.stdout.decode().splitlines()[2:]]
        self.open_page()
        self.driver.find_element(By.ID, "files").send_keys("\n".join(str(folder / name) for name in names))
        WebDriverWait(self.driver, WAIT).until(
            lambda driver: driver.find_element(By.TAG_NAME, "body").get_attribute("data-state") == "done")
        shown = [line.text for line in self.driver.find_elements(By.CSS_SELECTOR, "#results p.error, #results p.skipped")]
        self.assertEqual(shown, expected)
        names_shown = [item.get_attribute("data-name")
                       for item in self.driver.find_elements(By.CSS_SELECTOR, "#results li.file")]
        self.assertEqual(names_shown, ordered)
        archive = self.work / "together.zip"
        archive.write_bytes(self.download(self.driver.find_element(By.CSS_SELECTOR, "#all a.download")))
        outputs = {"trip_.wpt": (folder / "trip_.wpt").read_bytes(),
                   "Überfahrt ñ_.wpt": (folder / "Überfahrt ñ_.wpt").read_bytes()}
        # Every tool finds the same names, the non-ASCII one too, and the same bytes, as mode 644.
        for tool in (["unzip", "-q"], ["7zz", "x", "-bd", "-y"]):
            with self.subTest(tool[0]):
                out = self.work / ("unzipped-" + tool[0])
                shutil.rmtree(out, ignore_errors=True)
                out.mkdir()
                subprocess.run([*tool, str(archive)], cwd=out, capture_output=True, check=True)
                self.assertEqual({path.name: path.read_bytes() for path in out.iterdir()}, outputs)
                if tool[0] == "unzip":
                    self.assertEqual({oct(path.stat().st_mode & 0o777) for path in out.iterdir()}, {"0o644"})
        with zipfile.ZipFile(archive) as opened:
            self.assertEqual(sorted(opened.namelist()), sorted(outputs))
            self.assertEqual({name: opened.read(name) for name in opened.namelist()}, outputs)
            self.assertEqual({info.create_system for info in opened.infolist()}, {3})

    def test_files_dropped_during_a_conversion_start_it_anew(self):
        outputs, messages = self.expected(["crlf.wpt"])
        self.open_page()
        self.driver.execute_script("""
            window.pageErrors = [];
            window.addEventListener('error', (event) => window.pageErrors.push(event.message));
            const drop = (name, bytes) => {
                const transfer = new DataTransfer();
                transfer.items.add(new File([bytes], name));
                document.getElementById('choose').dispatchEvent(
                    new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
            };
            drop('large.wpt', new Uint8Array(arguments[0]));
            setTimeout(() => drop('crlf.wpt', new Uint8Array(arguments[1])), 50);
        """, list(large_file()), list(FILES["crlf.wpt"]))
        # The list is read in one script, since the page may redraw it between
        # finding an item and reading its name.
        WebDriverWait(self.driver, WAIT).until(lambda driver: driver.execute_script(
            "return [...document.querySelectorAll('#results li.file')].map((item) => item.dataset.name)"
        ) == ["crlf.wpt"] and driver.find_element(By.TAG_NAME, "body").get_attribute("data-state") == "done")
        [link] = self.driver.find_elements(By.CSS_SELECTOR, "#results a.download")
        self.assertEqual(self.download(link), outputs["crlf.wpt"])
        self.assertEqual(self.driver.execute_script("return window.pageErrors"), [])
        self.assertEqual(messages, [])

    def test_a_conversion_that_runs_out_of_memory_is_reported_and_the_next_gets_a_fresh_module(self):
        handler = functools.partial(RecordingHandler, directory=str(SMALL_PAGE))
        server = RecordingServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            self.driver.get(f"http://127.0.0.1:{server.server_address[1]}/")
            WebDriverWait(self.driver, WAIT).until(
                lambda driver: driver.find_element(By.TAG_NAME, "body").get_attribute("data-state") == "ready")
            paths = "\n".join(str(self.inputs / name) for name in ("crlf.wpt", "lf.wpt"))
            self.driver.find_element(By.ID, "files").send_keys(paths)
            WebDriverWait(self.driver, WAIT).until(
                lambda driver: driver.find_element(By.TAG_NAME, "body").get_attribute("data-state") == "done")
            errors = [p.text for p in self.driver.find_elements(By.CSS_SELECTOR, "#results p.error")]
            self.assertEqual(len(errors), 2, self.driver.find_element(By.ID, "status").text)
            for name, error in zip(("crlf.wpt", "lf.wpt"), errors):
                self.assertTrue(error.startswith(f"error: cannot convert {name}: the conversion stopped: "), error)
            self.assertEqual(self.driver.find_element(By.ID, "status").text, "Converted 0 file(s); 2 not converted.")
        finally:
            server.shutdown()

    def test_usable_by_keyboard_and_at_a_phone_width(self):
        self.open_page()
        choose = self.driver.find_element(By.ID, "choose")
        self.assertEqual(choose.tag_name, "button")
        self.assertEqual(choose.accessible_name, "Choose waypoint files or drop files, or a folder, here")
        choose.send_keys("")  # focusable
        self.assertEqual(self.driver.switch_to.active_element, choose)
        for field in ("forms", "shift", "zone"):
            self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, f"label[for={field}]"), field)
        SCREENSHOTS.mkdir(parents=True, exist_ok=True)
        self.convert(["trip.wpt", "warnings.wpt"])
        self.driver.execute_script("document.getElementById('results-heading').scrollIntoView()")
        self.driver.save_screenshot(str(SCREENSHOTS / "page-desktop.png"))
        self.driver.set_window_size(390, 800)
        try:
            self.convert(["trip.wpt"])
            width = self.driver.execute_script("return document.documentElement.scrollWidth - window.innerWidth")
            self.assertLessEqual(width, 0, "the page is wider than a phone's screen")
            # Every preview row shows its date field within the screen, with nothing to scroll sideways.
            date_fields = self.driver.execute_script("""
                return [...document.querySelectorAll('table.preview tbody tr')].map((row) => {
                  const box = row.lastElementChild.getBoundingClientRect();
                  return [row.lastElementChild.textContent, box.left >= 0 && box.right <= window.innerWidth];
                });""")
            self.assertEqual(len(date_fields), 10)
            self.assertTrue(all(shown for _, shown in date_fields), date_fields)
            self.assertEqual(self.driver.execute_script("""
                const box = document.querySelector('.table-scroll');
                return box.scrollWidth - box.clientWidth;"""), 0)
            self.driver.execute_script("document.getElementById('results-heading').scrollIntoView()")
            self.driver.save_screenshot(str(SCREENSHOTS / "page-phone.png"))
        finally:
            self.driver.set_window_size(1200, 900)

    def test_the_summary_comes_before_each_file_and_counts_warnings(self):
        names = ["crlf.wpt", "lf.wpt", "warnings.wpt"]
        warned = sum(1 for name in names if any(line.startswith("warning:") for line in self.expected([name])[1]))
        self.assertEqual(warned, 1)
        self.convert(names)
        status = self.driver.find_element(By.ID, "status")
        self.assertEqual(status.text, "Converted 3 file(s), 1 with warnings.")
        first_file = self.driver.find_element(By.CSS_SELECTOR, "#results li.file")
        zip_link = self.driver.find_element(By.CSS_SELECTOR, "#all a.download")
        self.assertLess(status.location["y"], first_file.location["y"])
        self.assertLess(zip_link.location["y"], first_file.location["y"])

    def test_installable_and_files_from_the_launch_queue_convert(self):
        # Headless Chromium cannot install a page: it can say what would stop it.
        self.driver.execute_cdp_cmd("Page.enable", {})
        self.open_page()
        errors = self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"]
        self.assertEqual(errors, [])
        manifest = self.driver.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(manifest["errors"], [])
        # Files the system hands the installed page come through window.launchQueue:
        # the page's consumer is kept, and handed file handles as the browser would.
        outputs, _ = self.expected(["crlf.wpt", "lf.wpt"])
        script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            const keep = (consumer) => { window.launchConsumer = consumer; };
            if (window.LaunchQueue) LaunchQueue.prototype.setConsumer = keep;
            else window.launchQueue = {setConsumer: keep};"""})
        try:
            self.open_page()
            self.driver.execute_script("""
                const handles = arguments[0].map(([name, bytes]) =>
                    ({kind: 'file', name, getFile: async () => new File([new Uint8Array(bytes)], name)}));
                window.launchConsumer({files: handles});
            """, [[name, list(FILES[name])] for name in ("crlf.wpt", "lf.wpt")])
            WebDriverWait(self.driver, WAIT).until(
                lambda driver: driver.find_element(By.TAG_NAME, "body").get_attribute("data-state") == "done")
            links = self.driver.find_elements(By.CSS_SELECTOR, "#results a.download")
            self.assertEqual([self.download(link) for link in links], [outputs["crlf.wpt"], outputs["lf.wpt"]])
        finally:
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script["identifier"]})

    def test_works_offline_once_opened_and_takes_a_new_version(self):
        work = self.work / "offline"
        shutil.rmtree(work, ignore_errors=True)
        served = work / "served"
        downloads = work / "downloads"
        shutil.copytree(PAGE, served)
        downloads.mkdir()
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                                 functools.partial(UncachedHandler, directory=str(served)))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        url = f"http://127.0.0.1:{server.server_address[1]}/"
        driver = start_chromium(work, downloads)

        def ready():
            WebDriverWait(driver, WAIT).until(
                lambda d: d.find_element(By.TAG_NAME, "body").get_attribute("data-state") == "ready")

        def kept_stores():
            return driver.execute_async_script(
                "const done = arguments[arguments.length - 1]; caches.keys().then(done);")

        def controlled():
            return driver.execute_script("return navigator.serviceWorker.controller !== null")

        try:
            driver.get(url)
            ready()
            WebDriverWait(driver, WAIT).until(lambda d: controlled())
            [first_store] = kept_stores()
            # A new version served: its service worker differs, as scripts/web stamps it.
            (served / "index.html").write_text(
                (served / "index.html").read_text().replace("<title>", '<meta name="version" content="new">\n<title>'))
            worker_script = served / "service-worker.js"
            worker_script.write_text(worker_script.read_text().replace(first_store, first_store + "-new"))
            driver.get(url)  # the first visit after it is served: the browser takes the new service worker
            ready()
            WebDriverWait(driver, WAIT).until(lambda d: kept_stores() == [first_store + "-new"])
            driver.get(url)  # the second: the new page
            ready()
            self.assertEqual(len(driver.find_elements(By.CSS_SELECTOR, 'meta[name="version"]')), 1)

            server.shutdown()
            server.server_close()
            driver.get(url)
            ready()
            driver.find_element(By.ID, "files").send_keys(str(self.inputs / "crlf.wpt"))
            WebDriverWait(driver, WAIT).until(
                lambda d: d.find_element(By.TAG_NAME, "body").get_attribute("data-state") == "done")
            outputs, _ = self.expected(["crlf.wpt"])
            self.assertEqual(self.download(driver.find_element(By.CSS_SELECTOR, "#results a.download"), downloads),
                             outputs["crlf.wpt"])
        finally:
            driver.quit()
            server.shutdown()

    def test_opened_from_the_disk_it_says_it_must_be_served(self):
        self.driver.get((PAGE / "index.html").as_uri())
        status = self.driver.find_element(By.ID, "status").text
        self.assertTrue(status.startswith("error: this page cannot convert from where it was opened"), status)
        self.assertIn("open tavrik.html instead", status)

    def test_an_option_typed_applies_and_no_download_gives_another_conversion(self):
        outputs, _ = self.expected(["trip.wpt"], "--shift", "+2")
        unshifted, _ = self.expected(["trip.wpt"])
        [result] = self.convert(["trip.wpt"])
        self.driver.find_element(By.CSS_SELECTOR, "#options summary").click()
        self.driver.find_element(By.ID, "shift").send_keys("+2")
        # Clicked at once: the list shown is the unshifted conversion's, and the click gives nothing.
        self.assertEqual(self.driver.find_element(By.ID, "results").get_attribute("class"), "stale")
        result["link"].click()
        time.sleep(1.5)
        self.assertFalse((self.downloads / "trip_.wpt").exists(), "a click on a link not ready downloaded")
        WebDriverWait(self.driver, WAIT).until(lambda driver: driver.execute_script(
            "return document.body.dataset.state === 'done' && !document.getElementById('results').classList"
            ".contains('stale') && document.querySelector('#results a.download') !== null"))
        link = self.driver.find_element(By.CSS_SELECTOR, "#results a.download")
        data = self.download(link)
        self.assertEqual(data, outputs["trip.wpt"])
        self.assertNotEqual(data, unshifted["trip.wpt"])
        # Typed without leaving the field, it applies once typing rests: a value that cannot be read
        # keeps the list, not ready, with its error below the field.
        self.driver.find_element(By.ID, "shift").send_keys("x")
        WebDriverWait(self.driver, WAIT).until(
            lambda driver: driver.find_element(By.ID, "options-error").is_displayed())
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "shift")
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#results li.file")), 1)
        self.assertEqual(self.driver.find_element(By.ID, "results").get_attribute("class"), "stale")

    def test_an_option_applies_on_leaving_the_field_on_enter_and_once_typing_rests(self):
        shifted, _ = self.expected(["trip.wpt"], "--shift", "+2")
        formed, _ = self.expected(["dotted.wpt"], "--format", "%d.%m.%Y %H:%M")
        # The typing pause never ends here: only leaving the field or Enter applies.
        never_rests = """
            window.realSetTimeout = window.realSetTimeout || window.setTimeout;
            window.setTimeout = (call, ms, ...rest) => ms === 400 ? 0 : window.realSetTimeout(call, ms, ...rest);"""
        ready = ("return document.body.dataset.state === 'done' && !document.getElementById('results').classList"
                 ".contains('stale') && document.querySelector('#results a.download') !== null")
        for name, field, typed, key, expected in (
                ("trip.wpt", "shift", "+2", Keys.TAB, shifted),
                ("trip.wpt", "shift", "+2", Keys.ENTER, shifted),
                ("dotted.wpt", "forms", "%d.%m.%Y %H:%M", Keys.TAB, formed),
                ("dotted.wpt", "forms", "%d.%m.%Y %H:%M", Keys.ENTER, formed)):
            with self.subTest(field=field, key=repr(key)):
                self.convert([name])
                self.driver.execute_script(never_rests)
                self.driver.find_element(By.CSS_SELECTOR, "#options summary").click()
                self.driver.find_element(By.ID, field).send_keys(typed, key)
                WebDriverWait(self.driver, WAIT).until(lambda driver: driver.execute_script(ready))
                link = self.driver.find_element(By.CSS_SELECTOR, "#results a.download")
                self.assertEqual(self.download(link), expected[name])
                self.driver.execute_script("window.setTimeout = window.realSetTimeout;")
        # Typed and left alone, it applies within about a second.
        unshifted, _ = self.expected(["trip.wpt"])
        self.convert(["trip.wpt"])
        self.driver.find_element(By.CSS_SELECTOR, "#options summary").click()
        self.driver.find_element(By.ID, "shift").send_keys("+2")
        WebDriverWait(self.driver, 1.5).until(lambda driver: driver.execute_script(ready))
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "shift")
        data = self.download(self.driver.find_element(By.CSS_SELECTOR, "#results a.download"))
        self.assertEqual(data, shifted["trip.wpt"])
        self.assertNotEqual(data, unshifted["trip.wpt"])

    def test_the_zone_as_tavrik_takes_it_in_utc(self):
        outputs, messages = self.expected(["trip.wpt", "crlf.wpt"], "--zone", "Europe/Berlin", "--shift", "+1d")
        results = self.convert(["trip.wpt", "crlf.wpt"], shift="+1d", zone="europe/berlin")
        for result in results:
            self.assertEqual(self.download(result["link"]), outputs[result["name"]])
        self.assertEqual([m for result in results for m in result["messages"]], messages)
        # The moments shown are those the date field holds: in UTC, and marked so.
        self.assertEqual(results[1]["rows"][0], ["5", '"05-MAY-09 8:02:11AM"', "5 May 2009, 06:02:11 UTC",
                                                 "6 May 2009, 06:02:11 UTC", "39939.2515162"])

    def test_clock_times_around_the_changes_of_a_sample_of_zones_as_tavrik_reads_them(self):
        # The model's clock times (zones_model.py, which holds the command to
        # zdump's changes of every zone) for every 60th zone, the same bytes in the page.
        names = subprocess.run([TAVRIK, "--list-zones"], capture_output=True, check=True, text=True).stdout.split()
        sample = names[:-1][::60]
        changes = zones_model.zdump_changes(sample, ZONEINFO)
        for name in sample:
            with self.subTest(name):
                cases = zones_model.change_locals(changes[name], zones_model.first_offset(name, ZONEINFO))
                lines = [f"WP,{number},X,0,,0,0,0,0,0,{zones_model.clock_text(local)},r"
                         for number, local in enumerate(cases)]
                (self.inputs / "zone.wpt").write_bytes((zones_model.HEADER + "\r\n".join(lines) + "\r\n").encode())
                outputs, messages = self.expected(["zone.wpt"], "--zone", name, "--format", zones_model.FORM)
                [result] = self.convert(["zone.wpt"], forms=zones_model.FORM, zone=name)
                self.assertEqual(result["messages"], messages)
                self.assertEqual(self.download(result["link"]), outputs["zone.wpt"])

    def test_a_zone_applies_when_chosen_on_enter_or_on_leaving_never_half_typed(self):
        berlin, _ = self.expected(["trip.wpt"], "--zone", "Europe/Berlin")
        local, _ = self.expected(["trip.wpt"], "--zone", BROWSER_ZONE)
        [result] = self.convert(["trip.wpt"])
        self.driver.find_element(By.CSS_SELECTOR, "#options summary").click()
        zone = self.driver.find_element(By.ID, "zone")
        # Key by key, each a name or none on its way; well past the typing pause nothing is converted.
        zone.send_keys("Europe/Berlin")
        time.sleep(1.5)
        self.assertEqual(self.driver.find_element(By.ID, "results").get_attribute("class"), "stale")
        self.assertEqual(self.driver.find_element(By.TAG_NAME, "body").get_attribute("data-state"), "done")
        self.assertFalse(self.driver.find_element(By.ID, "options-error").is_displayed())
        ready = ("return document.body.dataset.state === 'done' && !document.getElementById('results').classList"
                 ".contains('stale') && document.querySelector('#results a.download') !== null")
        zone.send_keys(Keys.TAB)
        WebDriverWait(self.driver, WAIT).until(lambda driver: driver.execute_script(ready))
        self.assertEqual(self.download(self.driver.find_element(By.CSS_SELECTOR, "#results a.download")),
                         berlin["trip.wpt"])
        # Chosen from the list, as the browser puts a listed name in the field: this computer's zone.
        label = self.driver.execute_script("""
            const field = document.getElementById('zone');
            field.value = 'local';
            field.dispatchEvent(new InputEvent('input', {inputType: 'insertReplacementText'}));
            return document.querySelector('#zone-names option[value="local"]').label;""")
        self.assertIn(label, [f"this computer's zone ({name})" for name in (BROWSER_ZONE, "Asia/Calcutta")])
        WebDriverWait(self.driver, WAIT).until(lambda driver: driver.execute_script(ready))
        self.assertEqual(self.download(self.driver.find_element(By.CSS_SELECTOR, "#results a.download")),
                         local["trip.wpt"])
        # The names offered are the command's.
        listed = self.driver.execute_script(
            "return [...document.querySelectorAll('#zone-names option')].map((option) => option.value)")
        names = subprocess.run([TAVRIK, "--list-zones"], capture_output=True, check=True).stdout.decode().split()
        self.assertEqual(listed, ["local"] + names[:-1])

    def test_zz_no_request_but_for_the_page_files(self):
        # Named to run last, after every other case has used the page.
        self.assertTrue(self.server.requests)
        for method, path, length in self.server.requests:
            self.assertEqual(method, "GET", path)
            self.assertIn(path, PAGE_FILES)
            self.assertEqual(length, 0, path)
        for name in list(FILES) + ["trip", "large", "huge", "zone"]:
            self.assertFalse(any(name.split(".")[0] in path for _, path, _ in self.server.requests))


if __name__ == "__main__":
    unittest.main(verbosity=2)
