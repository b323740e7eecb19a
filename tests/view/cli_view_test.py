"""modrover-cli render and export end to end, the exported files read back by independent
readers (struct and json of Python's standard library, PNG header by hand).

usage: cli_view_test.py CLI SAMPLEMODEL WORKDIR   (render needs an X display)
"""
import json
import os
import struct
import subprocess
import sys


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True)


def png_size(path):
    with open(path, 'rb') as f:
        head = f.read(24)
    assert head[:8] == b'\x89PNG\r\n\x1a\n', path
    return struct.unpack('>II', head[16:24])


def check_stl(path):
    data = open(path, 'rb').read()
    (count,) = struct.unpack_from('<I', data, 80)
    assert len(data) == 84 + 50 * count, (len(data), count)
    assert count > 1000, count
    # Every normal is of unit length (or zero for a degenerate triangle).
    for i in range(0, count, max(1, count // 200)):
        n = struct.unpack_from('<3f', data, 84 + 50 * i)
        length = sum(c * c for c in n) ** 0.5
        assert length < 1e-6 or abs(length - 1) < 1e-4, n
    return count


def check_glb(path):
    data = open(path, 'rb').read()
    magic, version, length = struct.unpack_from('<III', data, 0)
    assert magic == 0x46546C67 and version == 2 and length == len(data)
    json_length, json_type = struct.unpack_from('<II', data, 12)
    assert json_type == 0x4E4F534A
    gltf = json.loads(data[20:20 + json_length])
    bin_at = 20 + json_length
    bin_length, bin_type = struct.unpack_from('<II', data, bin_at)
    assert bin_type == 0x004E4942
    assert gltf['buffers'][0]['byteLength'] == bin_length
    for view in gltf['bufferViews']:
        assert view['byteOffset'] + view['byteLength'] <= bin_length
    triangles = 0
    for mesh in gltf['meshes']:
        for p in mesh['primitives']:
            indices = gltf['accessors'][p['indices']]
            positions = gltf['accessors'][p['attributes']['POSITION']]
            view = gltf['bufferViews'][indices['bufferView']]
            raw = data[bin_at + 8 + view['byteOffset']:bin_at + 8 + view['byteOffset'] + view['byteLength']]
            values = struct.unpack('<%dI' % indices['count'], raw)
            assert max(values) < positions['count']
            assert 'material' in p
    names = [n.get('name', '') for n in gltf['nodes']]
    # One node per body, named by its mark, with its colour.
    for mark in ('C1', 'B1', 'BP1'):
        assert mark in names, (mark, names[:20])
    colours = {tuple(m['pbrMetallicRoughness']['baseColorFactor']) for m in gltf['materials']}
    assert len(colours) >= 2, colours
    return gltf


def main():
    global CLI
    CLI, sample, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    subprocess.run([sample, work], check=True)
    model = os.path.join(work, 'sample.mrv')

    # Exports.
    stl = os.path.join(work, 'sample.stl')
    glb = os.path.join(work, 'sample.glb')
    assert run('export', model, stl).returncode == 0
    assert run('export', model, glb).returncode == 0
    check_stl(stl)
    check_glb(glb)
    assert run('export', model, os.path.join(work, 'sample.obj')).returncode == 2
    assert run('export', os.path.join(work, 'missing.mrv'), stl).returncode == 1

    # Renders.
    png = os.path.join(work, 'sample.png')
    for args in ([], ['--direction', 'XY'], ['--view', '2'], ['--mode', 'wire'],
                 ['--mode', 'transparent', '--direction', 'iso3']):
        if os.path.exists(png):
            os.remove(png)
        r = run('render', model, png, '--size', '200x150', *args)
        assert r.returncode == 0, (args, r.stderr)
        assert png_size(png) == (200, 150), args
    assert png_size(png) == (200, 150)
    r = run('render', model, png)
    assert r.returncode == 0 and png_size(png) == (1280, 800)
    # Bad usage and a view the model does not have.
    for args in (['--size', '0x10'], ['--size', 'abc'], ['--direction', 'up'], ['--mode', 'x'],
                 ['--view', '1', '--direction', 'XY'], ['--view']):
        assert run('render', model, png, *args).returncode == 2, args
    assert run('render', model, png, '--view', '9').returncode == 1
    print('ok')


if __name__ == '__main__':
    main()
