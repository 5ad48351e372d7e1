#!/usr/bin/env python3
"""scripts/install-deps: the --host set covers what the default preset's build
and tests use, and without root and sudo the script names the commands to run.

No chroot or container is at hand to run the default preset on a machine that
has only the --host packages, so the first test takes what this build of the
preset really used and asks dpkg which packages hold it:
  - the programs its CMake caches name (compilers, linker tools, ninja, make of
    the install test's outside consumer, help2man, python3, rsvg-convert,
    umockdev-run), and the programs the tests start by name from PATH
    (pkg-config, chromium);
  - the CMake package files it loaded (GTest, benchmark, fmt, jsoncpp);
  - every header outside the tree that ninja recorded for a compile;
  - every shared library that the programs and libraries it built load (ldd).
Each package found must be in the --host set or among what the set pulls in
(Depends and Pre-Depends, recursively, as installed here), or be part of every
Debian system (Essential or priority required).

  install_deps_test.py SOURCE_DIR BUILD_DIR
"""
import os
import pathlib
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else None
BUILD = pathlib.Path(sys.argv[2]).resolve() if len(sys.argv) > 2 else None
SCRIPT = SOURCE / "scripts" / "install-deps" if SOURCE else None

# Programs the tests start by name from PATH rather than by a path that CMake
# found: the install test's pkg-config line, the report test's Chromium.
PROGRAMS_BY_NAME = ["pkg-config", "chromium"]


def run(*args, **kw):
    return subprocess.run(list(args), capture_output=True, text=True, **kw)


def package_list(*flags):
    out = run(str(SCRIPT), *flags, "--list")
    if out.returncode != 0:
        raise AssertionError(f"install-deps {' '.join(flags)} --list: {out.stderr}")
    return out.stdout.split()


def inside_tree(path):
    return any(str(path).startswith(str(d) + "/") for d in (SOURCE, BUILD))


def used_paths():
    """(path, what) for everything outside the tree that the build used."""
    used = []
    for cache in BUILD.rglob("CMakeCache.txt"):
        for line in cache.read_text().splitlines():
            m = re.match(r"^([A-Za-z_0-9]+):(FILEPATH|PATH)=(/.*)$", line)
            if not m:
                continue
            name, kind, value = m.groups()
            path = pathlib.Path(value)
            if inside_tree(path) or not path.exists():
                continue
            if kind == "FILEPATH" and path.is_file():
                used.append((path, f"{name} in {cache.relative_to(BUILD)}"))
            elif kind == "PATH" and name.endswith("_DIR") and path.is_dir():
                for config in sorted(path.glob("*[Cc]onfig.cmake")):
                    used.append((config, f"{name} in {cache.relative_to(BUILD)}"))
    for name in PROGRAMS_BY_NAME:
        found = shutil.which(name)
        if found is None:
            raise AssertionError(f"{name} is not on PATH")
        used.append((pathlib.Path(found), "started by name"))
    deps = run("ninja", "-C", str(BUILD), "-t", "deps")
    if deps.returncode != 0:
        raise AssertionError(f"ninja -t deps: {deps.stderr}")
    headers = {line.strip() for line in deps.stdout.splitlines() if line.startswith("    /")}
    used += [(pathlib.Path(h), "a compile's header") for h in sorted(headers)
             if not inside_tree(pathlib.Path(h))]
    libraries = set()
    for f in BUILD.rglob("*"):
        if not f.is_file() or f.is_symlink() or not (f.stat().st_mode & stat.S_IXUSR):
            continue
        with open(f, "rb") as fh:
            if fh.read(4) != b"\x7fELF":
                continue
        out = run("ldd", str(f))
        for m in re.finditer(r"=> (/\S+) \(", out.stdout):
            libraries.add(m.group(1))
    used += [(pathlib.Path(lib), "loaded by a program of the build")
             for lib in sorted(libraries) if not inside_tree(pathlib.Path(lib))]
    return used


def owners(paths):
    """Maps each path to the packages dpkg says hold it (empty: none)."""
    result = {p: [] for p in paths}
    candidates = {}
    for p in paths:
        forms = [str(p), os.path.realpath(p)]
        # A merged /usr: dpkg may know the file under /lib or /usr/lib.
        for f in list(forms):
            if f.startswith("/usr/"):
                forms.append(f[4:])
            else:
                forms.append("/usr" + f)
        # A program found outside Debian's folders (a version manager's shim,
        # say) stands for the Debian program of the same name.
        if os.access(p, os.X_OK) and p.suffix not in (".so", ".cmake") and ".so." not in p.name:
            forms.append("/usr/bin/" + p.name)
        candidates[p] = forms
    every = sorted({f for forms in candidates.values() for f in forms})
    out = run("dpkg-query", "-S", *every)
    owned = {}
    for line in out.stdout.splitlines():
        if line.startswith("diversion "):
            continue
        pkgs, _, path = line.rpartition(": ")
        owned[path] = [x.strip().split(":")[0] for x in pkgs.split(",")]
    for p, forms in candidates.items():
        for f in forms:
            if f in owned:
                result[p] = owned[f]
                break
    return result


def installed_fields():
    out = run("dpkg-query", "-W", "-f",
              "${Package}\t${Status}\t${Essential}\t${Priority}\t${Depends}\t${Pre-Depends}\t"
              "${Provides}\n")
    packages = {}
    for line in out.stdout.splitlines():
        name, status, essential, priority, depends, predepends, provides = line.split("\t")
        if not status.endswith(" installed"):
            continue
        packages[name] = (essential == "yes" or priority == "required",
                          ", ".join(x for x in (depends, predepends) if x), provides)
    return packages


def closure(roots, packages):
    providers = {}
    for name, (_, _, provides) in packages.items():
        for item in filter(None, (x.strip() for x in provides.split(","))):
            providers.setdefault(item.split()[0].split(":")[0], []).append(name)
    seen, todo = set(), [r.split(":")[0] for r in roots]
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        if name not in packages:
            todo += providers.get(name, [])
            continue
        for group in filter(None, (x.strip() for x in packages[name][1].split(","))):
            for alternative in group.split("|"):
                dep = alternative.strip().split()[0].split(":")[0]
                if dep in packages or dep in providers:
                    todo.append(dep)
                    break
    return seen


@unittest.skipIf(SOURCE is None or BUILD is None, "needs SOURCE_DIR and BUILD_DIR")
class HostSet(unittest.TestCase):
    def test_host_set_is_part_of_the_full_set_and_holds_no_cross_tools(self):
        host, full = package_list("--host"), package_list()
        self.assertTrue(set(host) < set(full), set(host) - set(full))
        for name in host:
            self.assertNotRegex(name, r":arm64$|aarch64|^qemu|^golang|soong|blueprint")

    def test_host_set_covers_what_the_default_preset_used(self):
        host = package_list("--host")
        packages = installed_fields()
        base = {name for name, (required, _, _) in packages.items() if required}
        reachable = closure(host, packages)
        used = used_paths()
        self.assertTrue(any("ninja" in str(p) for p, _ in used), "no ninja among the paths used")
        self.assertTrue(any(p.suffix == ".h" for p, _ in used), "no header among the paths used")
        pkg_of = owners([p for p, _ in used])
        unowned, uncovered = [], {}
        for path, what in used:
            pkgs = pkg_of[path]
            if not pkgs:
                unowned.append(f"{path} ({what})")
            elif not any(p in reachable or p in base for p in pkgs):
                uncovered.setdefault(", ".join(pkgs), f"{path} ({what})")
        self.assertEqual(unowned, [], "paths no Debian package holds")
        self.assertEqual(uncovered, {}, "packages the --host set does not pull in")
        needed = sorted({p for pkgs in pkg_of.values() for p in pkgs})
        print(f"{len(used)} paths used, from {len(needed)} packages, all covered by "
              f"{' '.join(host)}")


def write_exe(path, text):
    path.write_text(text)
    path.chmod(0o755)


@unittest.skipIf(SOURCE is None, "needs SOURCE_DIR")
class WithoutRootAndSudo(unittest.TestCase):
    """install-deps as a user that is not root, on a PATH without sudo, with
    stand-ins for dpkg-query (which packages are installed) and dpkg (the
    foreign architectures)."""

    def run_as_user(self, args, missing, foreign):
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            tmp.chmod(0o755)  # for the user below
            bin_dir = tmp / "bin"
            bin_dir.mkdir()
            for tool in ("bash", "grep", "id", "sed", "cat"):
                found = shutil.which(tool)
                self.assertIsNotNone(found, tool)
                (bin_dir / tool).symlink_to(found)
            write_exe(bin_dir / "dpkg-query",
                      "#!/bin/bash\n"
                      f"case \" {' '.join(missing)} \" in *\" ${{@: -1}} \"*) exit 1 ;; esac\n"
                      "printf 'install ok installed'\n")
            write_exe(bin_dir / "dpkg", "#!/bin/bash\n" + "".join(f"echo {a}\n" for a in foreign))
            for forbidden in ("apt-get", "sudo"):
                write_exe(bin_dir / forbidden, "#!/bin/bash\nexit 99\n")
            (bin_dir / "sudo").unlink()  # no sudo at all
            command = [str(bin_dir / "bash"), str(SCRIPT), *args]
            if os.getuid() == 0:
                # A user that is not root: nobody.
                setpriv = shutil.which("setpriv")
                self.assertIsNotNone(setpriv, "setpriv")
                command = [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups",
                           *command]
            return subprocess.run(command, capture_output=True, text=True,
                                  env={"PATH": str(bin_dir), "HOME": str(tmp)})

    def test_names_the_commands_to_run_as_root(self):
        cases = [
            # (args, missing, foreign architectures, lines expected, lines refused)
            (["--host"], ["umockdev"], [],
             ["  apt-get update", "  apt-get install -y --no-install-recommends umockdev",
              "then run scripts/install-deps --host again (it then finds everything)"],
             ["  dpkg --add-architecture arm64"]),
            ([], ["lintian", "libgtest-dev:arm64"], [],
             ["  dpkg --add-architecture arm64", "  apt-get update",
              "  apt-get install -y --no-install-recommends libgtest-dev:arm64 lintian",
              "then run scripts/install-deps again (it then finds everything)"], []),
            ([], ["libgtest-dev:arm64"], ["arm64"],
             ["  apt-get install -y --no-install-recommends libgtest-dev:arm64"],
             ["  dpkg --add-architecture arm64"]),
        ]
        for args, missing, foreign, expected, refused in cases:
            with self.subTest(args=args, missing=missing, foreign=foreign):
                out = self.run_as_user(args, missing, foreign)
                self.assertEqual(out.returncode, 1, out.stderr)
                lines = out.stderr.splitlines()
                self.assertIn("install-deps: not root, and there is no sudo to become root; as "
                              "root, run:", lines)
                for line in expected:
                    self.assertIn(line, lines)
                for line in refused:
                    self.assertNotIn(line, lines)

    def test_nothing_missing_needs_no_root(self):
        out = self.run_as_user(["--host"], [], [])
        self.assertEqual((out.returncode, out.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
