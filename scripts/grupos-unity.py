#!/usr/bin/env python3
"""Monta os grupos de compilação conjunta (unity build) e grava cmake/GruposUnity.cmake.

Rodar à mão, da raiz do repositório, depois de configurar a pasta build:
    scripts/grupos-unity.py [pasta-build]
Precisa do universal-ctags; com os objetos de uma montagem sem os grupos
(-DBALVEX_UNITY=OFF) na pasta build, também confere os símbolos locais pelo nm.

Num grupo, os .cpp viram um arquivo só: o que um arquivo declara com ligação
interna (namespace anônimo, static, const de namespace) passa a ser visto
pelos que vêm depois, e o mesmo vale para os cabeçalhos que um inclui e o
outro não. Por isso dois arquivos só ficam juntos quando nenhum nome interno
de um, nem nome que só os cabeçalhos do projeto incluídos por ele declaram,
aparece no texto do outro nem nos cabeçalhos que só o outro inclui (seria
redefinição, ou uma chamada escolheria em silêncio outra sobrecarga). Arquivo
com #define, com .moc próprio ou com definições por arquivo fica sozinho;
arquivo com "using" no escopo do arquivo entra no máximo um por grupo e vai
por último (CMakeLists.txt o põe no fim da lista de fontes), para não mudar a
busca de nomes dos outros.
Arquivo novo, que não está na lista, é compilado sozinho até rodar isto de novo.
"""
import collections
import json
import os
import re
import subprocess
import sys

TAMANHO = 8
MACROS_TESTE = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P",
                "INSTANTIATE_TEST_SUITE_P", "TYPED_TEST_SUITE", "REGISTER_TYPED_TEST_SUITE_P"}
SOZINHOS = {"app/QuorTexto.cpp", "tests/app/QuorTextoTest.cpp"}  # definições por arquivo

raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
os.chdir(raiz)
build = sys.argv[1] if len(sys.argv) > 1 else "build"

alvos = collections.OrderedDict()
for linha in open(os.path.join(build, "camadas.txt")):
    partes = linha.split()
    if len(partes) == 2 and partes[1].endswith(".cpp") and partes[0] != "exe":
        alvos.setdefault("balvex_" + partes[0], []).append(partes[1])
for pasta in sorted(os.listdir("tests")):
    caminho = os.path.join("tests", pasta)
    if os.path.isdir(caminho):
        fontes = sorted(os.path.join(r, n) for r, _, ns in os.walk(caminho) for n in ns if n.endswith(".cpp"))
        if fontes:
            alvos["balvex_test_support" if pasta == "support" else "test_" + pasta] = fontes


def etiquetas(arquivo):
    saida = subprocess.run(
        ["ctags", "--output-format=json", "--fields=+sKzp", "--fields-c++=+{properties}",
         "--extras=-q+r", "--c++-kinds=+UNAp", "--language-force=C++", "-f", "-", arquivo],
        capture_output=True, text=True, check=True).stdout
    return [json.loads(l) for l in saida.splitlines() if l.startswith("{")]


def locais_nm(alvo, arquivo):
    objeto = os.path.join(build, "CMakeFiles", alvo + ".dir", arquivo + ".o")
    if not os.path.exists(objeto):
        return set()
    nomes = set()
    saida = subprocess.run(["nm", "-C", "--defined-only", objeto], capture_output=True, text=True).stdout
    for linha in saida.splitlines():
        partes = linha.split(" ", 2)
        if len(partes) < 3 or partes[1] not in "tdbrv":
            continue
        simbolo = partes[2]
        anonimo = "(anonymous namespace)::" in simbolo
        if anonimo:
            simbolo = simbolo.split("(anonymous namespace)::")[-1]
        elif "::" in simbolo.split("(")[0]:
            continue
        m = re.match(r"[A-Za-z]\w*", simbolo)
        if m and not simbolo.startswith(("_", ".")):
            nomes.add(m.group(0))
    return nomes


def inclui(arquivo):
    """Cabeçalhos do projeto que o arquivo inclui."""
    achados = []
    for nome in re.findall(r'^\s*#\s*include\s+"([^"]+)"', open(arquivo, encoding="utf-8", errors="replace").read(), re.M):
        for base in (os.path.dirname(arquivo), "", "tests"):
            caminho = os.path.normpath(os.path.join(base, nome))
            if os.path.isfile(caminho):
                achados.append(caminho)
                break
    return achados


_transitivos = {}
def cabecalhos(arquivo):
    if arquivo not in _transitivos:
        _transitivos[arquivo] = set()
        vistos = set(inclui(arquivo))
        pilha = list(vistos)
        while pilha:
            for c in inclui(pilha.pop()):
                if c not in vistos:
                    vistos.add(c)
                    pilha.append(c)
        _transitivos[arquivo] = vistos
    return _transitivos[arquivo]


_declarados = {}
def declarados(cabecalho):
    """Nomes que o cabeçalho põe à vista fora das classes (funções, tipos, enumeradores, macros)."""
    if cabecalho not in _declarados:
        nomes = set()
        for t in etiquetas(cabecalho):
            if t.get("kind") in ("header", "local", "parameter", "member") or t.get("scopeKind") in ("class", "struct", "union"):
                continue
            nomes.add(t["name"])
        _declarados[cabecalho] = nomes
    return _declarados[cabecalho]


def analisa(alvo, arquivo):
    internos, motivos, usa_using = set(), [], False
    for t in etiquetas(arquivo):
        tipo, escopo, tipo_escopo = t.get("kind"), t.get("scope"), t.get("scopeKind")
        props = t.get("properties", "").split(",")
        if tipo in ("using", "name", "alias"):
            if tipo_escopo in (None, "namespace"):
                usa_using = True
            continue
        if tipo == "macro":
            motivos.append("define " + t["name"])
            continue
        if tipo in ("header", "local", "parameter") or t["name"] in MACROS_TESTE:
            continue
        anonimo = tipo_escopo == "namespace" and re.search(r"(^|::)__anon\w+$", escopo or "")
        if anonimo:
            internos.add(t["name"])
        elif escopo is None or tipo_escopo == "namespace":
            if "static" in props:
                internos.add(t["name"])
            elif tipo == "variable" and ("const" in t.get("typeref", "") or "constexpr" in props):
                internos.add(t["name"])
    internos |= locais_nm(alvo, arquivo) - MACROS_TESTE
    texto = open(arquivo, encoding="utf-8", errors="replace").read()
    if re.search(r'#\s*include\s+"[^"]+\.moc"', texto):
        motivos.append("moc")
    # Objeto do namespace que se registra ao ser construído: junto de outros
    # arquivos, entraria no programa sempre que um deles entrasse.
    if re.search(r"^(?:static |const |inline )*[A-Za-z_][\w:<>]* +\w+ *= *\[[^\]]*\] *\{", texto, re.M):
        motivos.append("registra ao carregar")
    if arquivo in SOZINHOS:
        motivos.append("definições próprias")
    fichas = set(re.findall(r"[A-Za-z_]\w*", texto))
    return internos, fichas, motivos, usa_using, cabecalhos(arquivo)


_fichas = {}
def fichas_de(arquivo):
    if arquivo not in _fichas:
        texto = open(arquivo, encoding="utf-8", errors="replace").read()
        _fichas[arquivo] = set(re.findall(r"[A-Za-z_]\w*", texto))
    return _fichas[arquivo]


def conflito(a, b):
    """O que a põe à vista (nomes internos e o que só os cabeçalhos dele
    declaram) e b cita ou declara (no .cpp ou nos cabeçalhos que só ele inclui)."""
    expostos = set(a[0])
    for c in a[4] - b[4]:
        expostos |= declarados(c)
    if expostos & b[1]:
        return True
    return any(expostos & fichas_de(c) for c in b[4] - a[4])


grupos, ultimos, sozinhos = collections.OrderedDict(), [], []
for alvo, fontes in alvos.items():
    dados = {f: analisa(alvo, f) for f in fontes}
    lista = []  # [(arquivos, tem_using)]
    # Os mais difíceis de acomodar primeiro: menos grupos e mais cheios.
    livres = [f for f in fontes if not dados[f][2]]
    grau = {f: sum(1 for o in livres if o != f and (conflito(dados[f], dados[o]) or conflito(dados[o], dados[f])))
            for f in livres}
    for f in sorted(fontes, key=lambda f: (-grau.get(f, 0), f)):
        internos, fichas, motivos, usa, cabs = dados[f]
        if motivos:
            sozinhos.append((f, ", ".join(motivos)))
            continue
        for g in lista:
            if len(g[0]) >= TAMANHO or (usa and g[1]):
                continue
            if any(conflito(dados[f], dados[o]) or conflito(dados[o], dados[f]) for o in g[0]):
                continue
            g[0].append(f)
            g[1] = g[1] or usa
            break
        else:
            lista.append([[f], usa])
        if usa:
            ultimos.append(f)
    n = 0
    for arquivos, _ in lista:
        if len(arquivos) > 1:
            n += 1
            grupos["%s_%d" % (alvo, n)] = sorted(arquivos, key=fontes.index)
        else:
            sozinhos.append((arquivos[0], "sem par"))

ultimos = [f for f in ultimos if any(f in g for g in grupos.values())]
with open("cmake/GruposUnity.cmake", "w") as saida:
    saida.write("# Gerado por scripts/grupos-unity.py: não editar à mão.\n")
    saida.write("# Grupos de compilação conjunta; quem não está aqui compila sozinho.\n\n")
    for nome, arquivos in grupos.items():
        saida.write("set_source_files_properties(\n")
        for f in arquivos:
            saida.write("  ${CMAKE_SOURCE_DIR}/%s\n" % f)
        saida.write("  PROPERTIES UNITY_GROUP %s)\n" % nome)
    saida.write("\n# Com \"using\" no escopo do arquivo: vão por último no grupo.\nset(BALVEX_UNITY_ULTIMOS\n")
    for f in ultimos:
        saida.write("  ${CMAKE_SOURCE_DIR}/%s\n" % f)
    saida.write(")\n")

total = sum(len(v) for v in alvos.values())
agrupados = sum(len(v) for v in grupos.values())
print("%d arquivos, %d em %d grupos, %d sozinhos" % (total, agrupados, len(grupos), total - agrupados))
for f, motivo in sozinhos:
    if motivo != "sem par":
        print("  sozinho: %s (%s)" % (f, motivo))
