#!/usr/bin/env python3
"""Monta os grupos de compilação conjunta (unity build) e grava cmake/GruposUnity.cmake.

Rodar à mão, da raiz do repositório, depois de configurar a pasta build:
    scripts/grupos-unity.py [--motivos] [pasta-build]
Precisa do universal-ctags (o que ela diz de cada arquivo fica guardado em
grupos-unity-ctags.json na pasta build); com os objetos de uma montagem sem os
grupos (-DBALVEX_UNITY=OFF) na pasta build, também confere os símbolos locais
pelo nm. Com --motivos, lista por que cada arquivo ficou sozinho (os nomes e
quem os declara) e os nomes que mais arquivos deixam sozinhos.

Num grupo, os .cpp viram um arquivo só: o que um arquivo declara no escopo de
namespace (com ligação interna ou não) passa a ser visto pelos que vêm depois,
e o mesmo vale para os cabeçalhos que um inclui e o outro não. Por isso dois
arquivos só ficam juntos quando nada do que um põe à vista a mais muda o que
o outro enxerga:
  - o que um põe à vista: os nomes do próprio .cpp no escopo de namespace
    (namespace anônimo, static, const, e também funções e classes sem
    cabeçalho) e os nomes que só os cabeçalhos do projeto incluídos por ele
    declaram;
  - um nome desses só não conta quando o outro já enxerga a mesma entidade
    (mesmo escopo, mesmo nome e, para funções, a mesma assinatura; classe só
    se o outro vê a definição): é a mesma coisa, ou o compilador acusa a
    redefinição. Nome interno do .cpp conta sempre;
  - conta quando o outro o usa no seu .cpp ou nos cabeçalhos que só ele
    inclui, fora de comentários e textos, e não só como membro (depois de
    "." ou "->"); enumerador de "enum class" só é usado com o nome do enum,
    que já conta;
  - macro de cabeçalho conta em qualquer ficha do outro, também nos
    cabeçalhos que os dois incluem (seriam lidos já com a macro definida);
  - funções que as bibliotecas chamam por conta própria (operadores, swap,
    begin/end, PrintTo, qHash...) contam sempre: o outro não precisa citá-las;
  - "using" e apelido de namespace de um cabeçalho contam só para quem lê o
    nome trazido (ou o do apelido) e, dentro de um namespace nomeado, também
    o nome desse namespace; só a diretiva "using namespace" no escopo global
    conta sempre. Especialização explícita de um modelo de classe do projeto
    conta para quem lê o nome do modelo; as outras (e Q_DECLARE_*), sempre;
  - classe que o outro só declara adiante ("class X;") conta só se completá-la
    pode mudar uma escolha de sobrecarga dele: com base, operador (fora a
    atribuição), função amiga ou Q_OBJECT/Q_GADGET. Nome de namespace não
    conta (outro X visível na busca de "X::" é erro, não mudança calada);
  - a não ser dentro do namespace próprio de um .cpp (aberto só nele, sem
    "using" nem apelido que o traga para fora, como o que envolve cada
    arquivo de teste): lá dentro nada conta para quem não cita o namespace,
    nem operadores, nem PrintTo, nem "using".
Arquivo com #define, com .moc próprio, com definições por arquivo, com main
ou com objeto que se registra ao carregar fica sozinho; arquivo com "using" no escopo do arquivo entra no máximo um por grupo
e vai por último (CMakeLists.txt o põe no fim da lista de fontes), para não
mudar a busca de nomes dos outros. Quem sobra sozinho tenta de novo com outro
sozinho ou num grupo de até uma vez e meia o tamanho.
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
SOZINHOS = {"data/QuorTexto.cpp", "tests/data/QuorTextoTest.cpp"}  # definições por arquivo
# Chamadas sem o nome escrito no fonte: por ADL de dentro da biblioteca padrão,
# do Qt ou do GoogleTest (e operadores).
GANCHOS = {"swap", "begin", "end", "cbegin", "cend", "rbegin", "rend", "size", "ssize",
           "data", "empty", "get", "hash", "PrintTo", "AbslStringify", "qHash", "qSwap",
           "qt_getEnumMetaObject", "qt_getEnumName"}

raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
os.chdir(raiz)
argumentos = [a for a in sys.argv[1:] if not a.startswith("--")]
MOTIVOS = "--motivos" in sys.argv[1:]
build = argumentos[0] if argumentos else "build"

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


def namespaces_proprios():
    """Namespace aberto num só .cpp do projeto, que nenhum "using" ou apelido
    traz para fora: {nome: arquivo}. O que fica dentro dele (também operadores,
    PrintTo e "using") só é achado por quem cita o nome do namespace: a busca
    pelos argumentos só entra nele com tipos dele, declarados só naquele .cpp."""
    onde = collections.defaultdict(set)
    textos = {}
    for r, pastas, nomes in os.walk("."):
        if r != "." and (os.path.exists(os.path.join(r, "CMakeCache.txt")) or os.path.basename(r).startswith(".")):
            pastas[:] = []
            continue
        for n in nomes:
            if n.endswith((".h", ".hpp", ".cpp", ".inc")):
                c = os.path.normpath(os.path.join(r, n))
                textos[c] = limpo_de(c)
                for ns in re.findall(r"\bnamespace\s+(\w+)", textos[c]):
                    onde[ns].add(c)
    proprios = {}
    for ns, arquivos in onde.items():
        if len(arquivos) != 1:
            continue
        arquivo = next(iter(arquivos))
        if arquivo.endswith(".cpp") and not re.search(
                r"\busing\s+namespace\s+(?:\w+::)*%s\b|=\s*(?:::)?(?:\w+::)*%s\b" % (ns, ns), textos[arquivo]):
            proprios[ns] = arquivo
    return proprios


# Nomes de classe/enum, de namespace, de apelido de namespace e dos namespaces
# que trazem nomes de fora por "using", em todo o projeto.
CLASSES, NAMESPACES, APELIDOS, NS_COM_USING = set(), set(), set(), set()


# A ctags é o mais demorado: guarda o que ela disse de cada arquivo na pasta
# build, pela data e pelo tamanho do arquivo.
_CACHE_CTAGS = os.path.join(build, "grupos-unity-ctags.json")
try:
    _ctags = json.load(open(_CACHE_CTAGS))
except (OSError, ValueError):
    _ctags = {}
_ctags_mudou = False


def ctags(arquivo):
    global _ctags_mudou
    info = os.stat(arquivo)
    marca = "%d:%d" % (info.st_mtime_ns, info.st_size)
    guardado = _ctags.get(arquivo)
    if guardado and guardado[0] == marca:
        return guardado[1]
    saida = subprocess.run(
        ["ctags", "--output-format=json", "--fields=+sSKzp", "--fields-c++=+{properties}{template}",
         "--extras=-q+r", "--c++-kinds=+UNApx", "--language-force=C++", "-f", "-", arquivo],
        capture_output=True, text=True, check=True).stdout
    tags = [json.loads(l) for l in saida.splitlines() if l.startswith("{")]
    _ctags[arquivo] = [marca, tags]
    _ctags_mudou = True
    return tags


def etiquetas(arquivo):
    tags = ctags(arquivo)
    for t in tags:
        if t.get("kind") in ("class", "struct", "union", "enum"):
            CLASSES.add(t["name"])
        elif t.get("kind") == "namespace":
            NAMESPACES.add(t["name"])
        elif t.get("kind") == "alias":
            APELIDOS.add(t["name"])
        if t.get("kind") in ("using", "name") and t.get("scopeKind") == "namespace":
            NS_COM_USING.add(t.get("scope", "").rpartition("::")[2])
    return tags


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
        simbolo, caminho = partes[2], ()
        anonimo = "(anonymous namespace)::" in simbolo
        if anonimo:
            # O namespace nomeado que envolve o anônimo (o próprio do arquivo)
            # continua sendo o caminho da busca.
            antes, _, simbolo = simbolo.rpartition("(anonymous namespace)::")
            antes = antes.replace("(anonymous namespace)::", "")
            if re.fullmatch(r"(?:[A-Za-z_]\w*::)*", antes):
                caminho = tuple(c for c in antes.split("::") if c)
        elif "::" in simbolo.split("(")[0]:
            continue
        m = re.match(r"[A-Za-z]\w*", simbolo)
        if m and not simbolo.startswith(("_", ".")):
            nomes.add((m.group(0), caminho))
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


# Comentários, textos e caracteres viram espaço; números saem inteiros (o
# separador de dígitos 1'000 não abre caractere).
_LEXICO = re.compile(r"""
    (?P<com>//[^\n]*|/\*.*?\*/)
  | (?P<cru>(?:u8|u|U|L)?R"(?P<del>[^(\s"\\]{0,16})\(.*?\)(?P=del)")
  | (?P<txt>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<car>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])+')
  | (?P<num>\.?\d(?:[eEpP][+-]|'[0-9A-Za-z]|[\w.])*)
  | (?P<nome>[A-Za-z_]\w*)
""", re.S | re.X)


def lexico(texto):
    """(todas as fichas, nomes usados sem qualificação, {nome: qualificadores}).
    Nome depois de "." ou "->" é membro e não conta (a não ser seguido de "<"
    ou "::"); depois de "X::" guarda o X."""
    limpo, pos = [], 0
    for m in _LEXICO.finditer(texto):
        limpo.append(texto[pos:m.start()])
        limpo.append(m.group(0) if m.lastgroup == "nome" else " ")
        pos = m.end()
    limpo.append(texto[pos:])
    limpo = "".join(limpo)
    todas, livres, qualificados = set(), set(), collections.defaultdict(set)
    for m in re.finditer(r"[A-Za-z_]\w*", limpo):
        nome = m.group(0)
        todas.add(nome)
        antes = limpo[max(0, m.start() - 80):m.start()].rstrip()
        depois = limpo[m.end():m.end() + 8].lstrip()
        if antes.endswith("->") or (antes.endswith(".") and not antes.endswith("...")):
            if not depois.startswith(("<", "::")):
                continue
        q = re.search(r"([A-Za-z_]\w*)\s*::$", antes)
        if q:
            qualificados[nome].add(q.group(1))
        else:
            livres.add(nome)
    return todas, livres, qualificados


_lexicos = {}
_limpos = {}
def limpo_de(arquivo):
    """Texto sem comentários, textos e caracteres."""
    if arquivo not in _limpos:
        texto = open(arquivo, encoding="utf-8", errors="replace").read()
        _limpos[arquivo] = _LEXICO.sub(lambda m: m.group(0) if m.lastgroup == "nome" else " ", texto)
    return _limpos[arquivo]


def aridades_chamadas(nome, arquivos):
    """Número de argumentos de cada vez que o nome aparece nos arquivos;
    None se aparece uma vez que seja fora de uma chamada."""
    achados = set()
    for a in arquivos:
        t = limpo_de(a)
        for m in re.finditer(r"(?<![\w.])%s\b" % re.escape(nome), t):
            if t[max(0, m.start() - 2):m.start()] == "->":
                continue
            resto = t[m.end():].lstrip()
            if not resto.startswith("("):
                return None
            nivel, n, vazio = 0, 1, True
            for ch in resto:
                if ch in "([{":
                    nivel += 1
                    if nivel == 1:
                        continue
                elif ch in ")]}":
                    nivel -= 1
                    if nivel == 0:
                        break
                elif ch == "," and nivel == 1:
                    n += 1
                if not ch.isspace():
                    vazio = False
            achados.add(0 if vazio else n)
    return achados


def fichas_de(arquivo):
    if arquivo not in _lexicos:
        _lexicos[arquivo] = lexico(open(arquivo, encoding="utf-8", errors="replace").read())
    return _lexicos[arquivo]


def chave(t):
    """Identidade da entidade declarada (None: nunca é a mesma de outro arquivo)."""
    tipo, escopo, nome = t.get("kind"), t.get("scope", ""), t["name"]
    if "__anon" in escopo or "static" in t.get("properties", "").split(","):
        return None
    if tipo in ("function", "prototype"):
        return ("f", escopo, nome, re.sub(r"\s+", "", t.get("signature", "")),
                t.get("template", ""), re.sub(r"\s+", "", t.get("typeref", "")))
    if tipo in ("class", "struct", "union", "enum"):
        return ("t", escopo, nome, tipo)
    if tipo == "typedef":
        return ("d", escopo, nome)
    if tipo == "namespace":
        return ("n", escopo, nome)
    if tipo == "enumerator":
        return ("e", escopo, nome)
    if tipo in ("variable", "externvar"):
        return ("v", escopo, nome, re.sub(r"\s+", "", t.get("typeref", "")))
    return None


def no_namespace(t):
    """Declaração fora de classe e de função (no escopo de um namespace)."""
    if t.get("kind") in ("header", "local", "parameter", "member", "label", "tparam"):
        return False
    return t.get("scopeKind") in (None, "namespace", "enum")


def enums_com_escopo(tags):
    return {(t.get("scope") + "::" if t.get("scope") else "") + t["name"]
            for t in tags if t.get("kind") == "enum" and "scopedenum" in t.get("properties", "")}


# fichas: para "using", apelido e especialização, grupos de nomes; o item só
# conta se o outro lê, de cada grupo, ao menos um nome (em qualquer ficha sua).
# muda: para classe, se completar a declaração adiante do outro pode mudar o
# que ele faz.
Item = collections.namedtuple("Item", "nome chave macro escopado caminho funcao sempre tipo aridade primeiro fichas muda",
                              defaults=(None, None, None, True))


def corpo_da_classe(texto, nome):
    """(cabeça, corpo) da definição da classe no texto limpo; None se não achar."""
    for m in re.finditer(r"\b(?:class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?%s\b([^;{()]*)\{" % re.escape(nome), texto):
        nivel, i = 1, m.end()
        while i < len(texto) and nivel:
            nivel += {"{": 1, "}": -1}.get(texto[i], 0)
            i += 1
        return m.group(1), texto[m.end():i]
    return None


def completar_muda(arquivo, t):
    """Completar a classe (o outro só a declarou adiante) muda a escolha de
    sobrecargas dele só se ela traz conversões: base, função de conversão ou
    operador (fora a atribuição), função amiga (achada pela busca nos
    argumentos) ou QObject/Q_GADGET.
    Sem isso, o que a classe completa passa a permitir era erro antes."""
    if t.get("kind") == "enum":
        return False    # enumeradores contam à parte; o enum não converte nada novo
    achado = corpo_da_classe(limpo_de(arquivo), t["name"])
    if achado is None:
        return True
    cabeca, corpo = achado
    # Atribuição só se aplica ao objeto completo; classe amiga não traz função.
    return bool(re.search(r"(?<!:):(?!:)", cabeca)
                or re.search(r"\boperator\b(?!\s*=[^=])|\bfriend\b(?!\s+(?:class|struct)\b)"
                             r"|\b(?:Q_OBJECT|Q_GADGET|Q_NAMESPACE)\b", corpo))


def fichas_do_using(t, caminho):
    """Grupos de nomes sem os quais o "using" ou o apelido de um cabeçalho não
    muda a busca do outro; None: muda sempre (diretiva no escopo global)."""
    tipo, grupos = t.get("kind"), []
    if caminho:
        # Dentro de um namespace nomeado: só vale para quem entra nele ou o cita.
        grupos.append(tuple(caminho))
    if tipo == "name":
        # Declaração "using N::X": só muda a busca de quem cita X.
        grupos.append((t["name"],))
    elif tipo == "alias":
        m = re.search(r"namespace\s+(\w+)\s*=", t.get("pattern", ""))
        if not m:
            return None
        grupos.append((m.group(1),))
    return grupos or None


def primeiro_tipo(t):
    """Nome do tipo do primeiro parâmetro (sem const, &, * e qualificação)."""
    sig = t.get("signature") or ""
    m = re.match(r"\(\s*(?:const\s+)?(?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)\s*(?:const\s*)?[&*]", sig)
    return m.group(1) if m else None


def aridade(t):
    """(mínimo, máximo) de argumentos de uma função pela assinatura da ctags;
    máximo None: variádica ou pacote. None: desconhecida."""
    sig = t.get("signature")
    if t.get("kind") not in ("function", "prototype") or not sig or not sig.startswith("("):
        return None
    corpo, nivel, partes, atual = sig[1:sig.rfind(")")], 0, [], ""
    for ch in corpo:
        if ch in "<([{":
            nivel += 1
        elif ch in ">)]}":
            nivel -= 1
        if ch == "," and nivel == 0:
            partes.append(atual)
            atual = ""
        else:
            atual += ch
    partes.append(atual)
    partes = [x.strip() for x in partes if x.strip()]
    if partes == ["void"]:
        partes = []
    if any("..." in x for x in partes):
        return (sum(1 for x in partes if "=" not in x and "..." not in x), None)
    return (sum(1 for x in partes if "=" not in x), len(partes))


def cruza(a, b):
    """As faixas de aridade se cruzam?"""
    return (a[1] is None or a[1] >= b[0]) and (b[1] is None or b[1] >= a[0])


def item(t, chave_):
    """Nome posto à vista no escopo de namespace, com o caminho do namespace
    onde a busca sem qualificação o acha (sem os namespaces anônimos)."""
    tipo, escopo = t.get("kind"), t.get("scope") or ""
    if tipo == "enumerator":   # o enumerador fica no escopo que contém o enum
        escopo = escopo.rpartition("::")[0]
    caminho = tuple(c for c in escopo.split("::") if c and not c.startswith("__anon"))
    # "using" no escopo de namespace de um cabeçalho muda a busca de nomes de
    # quem vem depois sem citar nada: conta sempre.
    sempre = tipo in ("using", "name", "alias") and t.get("scopeKind") in (None, "namespace")
    return Item(t["name"], chave_, tipo == "macro", False, caminho,
                tipo in ("function", "prototype"), sempre,
                tipo in ("class", "struct", "union", "enum", "typedef"), aridade(t), primeiro_tipo(t),
                fichas_do_using(t, caminho) if sempre else None,
                tipo in ("class", "struct", "union") and completar_muda(t["path"], t))


_declarados = {}
def declarados(cabecalho):
    """O que o cabeçalho põe à vista fora das classes."""
    if cabecalho not in _declarados:
        tags = etiquetas(cabecalho)
        escopados = enums_com_escopo(tags)
        itens = []
        for t in tags:
            if not no_namespace(t):
                continue
            i = item(t, chave(t))
            if t.get("kind") == "enumerator" and t.get("scope") in escopados:
                i = i._replace(escopado=True)
            itens.append(i)
        # Especialização explícita (e macros do Qt que a declaram) muda o que
        # um modelo faz com o tipo sem que o outro cite nome algum: conta sempre.
        # Especialização de um modelo de classe do próprio projeto (declarado
        # no cabeçalho ou nos que ele inclui) só conta para quem lê o nome do
        # modelo: é por ele que se chega à especialização.
        texto = open(cabecalho, encoding="utf-8", errors="replace").read()
        limpo = limpo_de(cabecalho)
        fontes = [limpo] + [limpo_de(c) for c in cabecalhos(cabecalho)]
        for m in re.finditer(r"template\s*<\s*>", limpo):
            e = re.match(r"\s*(?:class|struct|union)\s+(\w+)\s*<", limpo[m.end():])
            if e and any(re.search(r"template\s*<[^;{]*>\s*(?:class|struct|union)\s+%s\b" % e.group(1), f)
                         for f in fontes):
                itens.append(Item(e.group(1), None, False, False, (), False, True, False, fichas=((e.group(1),),)))
            else:
                itens.append(Item("<especialização>", None, False, False, (), False, True, False))
        if re.search(r"\bQ_DECLARE_\w+", texto):
            itens.append(Item("<especialização>", None, False, False, (), False, True, False))
        _declarados[cabecalho] = itens
    return _declarados[cabecalho]


class Arquivo:
    pass


def analisa(alvo, arquivo):
    d = Arquivo()
    d.nome = arquivo
    d.expostos = []      # [Item] do próprio .cpp
    d.motivos, d.usa_using = [], False
    d.visiveis = set()   # chaves das entidades que o arquivo já enxerga
    # nome -> aridades das funções do escopo de namespace que o arquivo já
    # enxerga (None na lista: algo desse nome que não é função de aridade conhecida)
    d.funcoes = collections.defaultdict(list)
    tags = etiquetas(arquivo)
    escopados = enums_com_escopo(tags)
    for t in tags:
        tipo, escopo, tipo_escopo = t.get("kind"), t.get("scope"), t.get("scopeKind")
        props = t.get("properties", "").split(",")
        if tipo in ("using", "name", "alias"):
            # "using" dentro do namespace próprio do arquivo só vale lá dentro.
            if tipo_escopo in (None, "namespace") and PROPRIOS.get((escopo or "").split("::")[0]) != arquivo:
                d.usa_using = True
            continue
        if tipo == "macro":
            d.motivos.append("define " + t["name"])
            continue
        if t["name"] in MACROS_TESTE or not no_namespace(t):
            continue
        interno = (re.search(r"(^|::)__anon\w+", escopo or "") or "static" in props
                   or (tipo == "variable" and ("const" in t.get("typeref", "") or "constexpr" in props)))
        k = None if interno else chave(t)
        i = item(t, k)
        if tipo == "enumerator" and escopo in escopados:
            i = i._replace(escopado=True)
        d.expostos.append(i)
        d.funcoes[i.nome].append(i.aridade if i.funcao else None)
        if k:
            d.visiveis.add(k)
    for nome, caminho in locais_nm(alvo, arquivo):
        if nome in MACROS_TESTE:
            continue
        # Símbolo local do objeto: função de namespace anônimo, dentro ou não
        # de um namespace nomeado.
        d.expostos.append(Item(nome, None, False, False, caminho, True, False, False))
        d.funcoes[nome].append(None)
    texto = open(arquivo, encoding="utf-8", errors="replace").read()
    if re.search(r'#\s*include\s+"[^"]+\.moc"', texto):
        d.motivos.append("moc")
    # Objeto do namespace que se registra ao ser construído: junto de outros
    # arquivos, entraria no programa sempre que um deles entrasse.
    if re.search(r"^(?:static |const |inline )*[A-Za-z_][\w:<>]* +\w+ *= *\[[^\]]*\] *\{", texto, re.M):
        d.motivos.append("registra ao carregar")
    # O main dos testes: junto de outro arquivo da biblioteca de apoio, viria
    # para um programa com main próprio (as medidas) sempre que o outro viesse.
    if re.search(r"^\s*int\s+main\s*\(", texto, re.M):
        d.motivos.append("main")
    if arquivo in SOZINHOS:
        d.motivos.append("definições próprias")
    d.todas, d.livres, d.qualificados = fichas_de(arquivo)
    d.using_enum = bool(re.search(r"\busing\s+enum\b", texto))
    d.cabs = cabecalhos(arquivo)
    for c in d.cabs:
        for i in declarados(c):
            if i.chave:
                d.visiveis.add(i.chave)
            d.funcoes[i.nome].append(i.aridade if i.funcao else None)
        if re.search(r"\busing\s+enum\b", open(c, encoding="utf-8", errors="replace").read()):
            d.using_enum = True
    # Fichas de tudo o que o arquivo lê (para os caminhos de namespace).
    d.fichas_totais = set(d.todas)
    d.mencoes_tipo = set(mencoes_tipo(arquivo))
    for c in d.cabs:
        d.fichas_totais |= fichas_de(c)[0]
        d.mencoes_tipo |= mencoes_tipo(c)
    return d


def citado(i, livres, qualificados):
    """Usado sem qualificação, ou com um qualificador onde a busca qualificada
    pode achá-lo: não conta classe/enum do projeto (a busca numa classe não
    acha nome de namespace) nem outro namespace do projeto sem "using" dentro.
    Qualificador desconhecido (apelido, parâmetro de modelo) conta."""
    if i.nome in livres:
        return True
    for q in qualificados.get(i.nome, ()):
        if q in APELIDOS or q in NS_COM_USING or q in i.caminho:
            return True
        if q in NAMESPACES:
            continue
        if q not in CLASSES:
            return True
    return False


_MENCAO_TIPO = {}
def mencoes_tipo(arquivo):
    """Nomes citados como "class X", "struct X", "union X" ou "enum X" sem ser
    a definição (declaração adiante, friend, especificador elaborado)."""
    if arquivo not in _MENCAO_TIPO:
        texto = open(arquivo, encoding="utf-8", errors="replace").read()
        limpo = _LEXICO.sub(lambda m: m.group(0) if m.lastgroup == "nome" else " ", texto)
        achados = set()
        for m in re.finditer(r"\b(?:class|struct|union|enum)\s+(?:class\s+|struct\s+)?"
                             r"(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)", limpo):
            depois = limpo[m.end():m.end() + 40]
            if not re.match(r"\s*(\{|:(?!:)|final\b)", depois):
                achados.add(m.group(1))
        _MENCAO_TIPO[arquivo] = achados
    return _MENCAO_TIPO[arquivo]


def usa(i, b, so_b):
    """b usa o nome que o outro arquivo põe à vista?"""
    if not i.macro and i.caminho and i.caminho[0] in PROPRIOS and i.caminho[0] not in b.fichas_totais:
        return False
    if i.chave is not None and i.chave[0] == "n":
        # Nome de namespace: só a busca de "X::" o acha, e nela um outro X
        # visível daria ambiguidade (erro), não mudança calada; nome igual de
        # variável ou função não é achado por ela.
        return False
    if i.fichas is not None:
        return all(any(f in b.fichas_totais for f in grupo) for grupo in i.fichas)
    if i.sempre:
        return True
    if i.macro:
        # Macro vale para tudo o que vem depois, inclusive cabeçalhos comuns.
        return i.nome in b.fichas_totais
    if i.escopado and not b.using_enum:
        return False
    if i.nome == "PrintTo" and i.primeiro in CLASSES and i.primeiro not in b.fichas_totais:
        # O GoogleTest sempre tem o seu PrintTo modelo, que casa exato com
        # qualquer tipo: um PrintTo(const X&) só é escolhido para valores do
        # próprio X, e b não enxerga X em lugar nenhum.
        return False
    if i.nome in GANCHOS or i.nome.startswith("operator"):
        return True
    # Um nome de namespace nomeado só é achado por quem cita o namespace:
    # abrindo-o, qualificando, "using namespace" ou apelido. Função também: a
    # busca pelos argumentos só entra no namespace de um tipo declarado nele
    # (ou com base ou argumento de modelo de lá), e o que declara ou usa esse
    # tipo cita o namespace. Os ganchos e operadores já contaram acima.
    if i.caminho and not any(c in b.fichas_totais for c in i.caminho):
        return False
    if i.tipo and not i.caminho:
        # Tipo no namespace global: na busca de b, ele só muda algo se b
        # enxerga outro nome igual no mesmo escopo global. Sendo tipo, é
        # redefinição (erro); sendo função, variável ou enumerador, esconde o
        # tipo; vindo por "using namespace", é ambiguidade (erro); num
        # namespace de b, o de b esconde este. Fica a declaração adiante
        # ("class X;"): b passaria a ver o tipo completo. Conta então qualquer
        # "class/struct/union/enum X" em b ou nos seus cabeçalhos.
        return i.nome in b.mencoes_tipo and i.muda
    if citado(i, b.livres, b.qualificados):
        return True
    return any(citado(i, *fichas_de(c)[1:]) for c in so_b)


def causas(a, b):
    """O que a põe à vista (o próprio .cpp e o que só os cabeçalhos dele
    declaram) e b usa (no .cpp ou nos cabeçalhos que só ele inclui): gera
    (nome, arquivo que o declara)."""
    so_b = b.cabs - a.cabs
    expostos = [(i, a.nome) for i in a.expostos]
    for c in sorted(a.cabs - b.cabs):
        expostos.extend((i, c) for i in declarados(c))
    for i, origem in expostos:
        # A mesma entidade que b já enxerga: nada muda (ou o compilador acusa
        # a redefinição). Classe só conta assim se b vê a definição: a ctags
        # não marca declaração adiante.
        if i.chave is not None and i.chave in b.visiveis and not i.macro:
            continue
        # Função que b não consegue chamar: b já enxerga só funções com esse
        # nome, nenhuma aceita um número de argumentos que ela aceite, e b só
        # cita o nome em chamadas, todas com um número de argumentos com que a
        # nova não é viável (a conferência das chamadas cobre também funções
        # de mesmo nome das bibliotecas do sistema, que a ctags não vê).
        if (i.funcao and i.aridade and i.nome not in GANCHOS and not i.nome.startswith("operator")
                and b.funcoes.get(i.nome) and None not in b.funcoes[i.nome]
                and not any(cruza(i.aridade, r) for r in b.funcoes[i.nome])
                and aridades_chamadas(i.nome, [b.nome] + sorted(so_b)) is not None
                and not any(cruza(i.aridade, (n, n)) for n in aridades_chamadas(i.nome, [b.nome] + sorted(so_b)))):
            continue
        if usa(i, b, so_b):
            yield i.nome, origem


def conflito(a, b):
    return next(causas(a, b), None) is not None


# Com --motivos: por que cada arquivo livre (sem motivo para ficar sozinho)
# ficou sozinho: os nomes que o separam de cada outro arquivo do alvo e quem
# os declara; no fim, os nomes que mais arquivos deixam sozinhos.
RANKING = collections.defaultdict(set)   # (nome, origem) -> arquivos sozinhos que ele separa


def diagnostico(alvo, dados, livres, lista):
    sos = [g[0][0] for g in lista if len(g[0]) == 1]
    for f in sos:
        outros = [o for o in livres if o != f]
        contagem = collections.Counter()
        for o in outros:
            nomes = set(causas(dados[f], dados[o])) | set(causas(dados[o], dados[f]))
            for n in nomes:
                contagem[n] += 1
        print("%s: %s sozinho; separado de %d de %d por:" % (alvo, f, sum(
            1 for o in outros if conflito(dados[f], dados[o]) or conflito(dados[o], dados[f])), len(outros)))
        for (nome, origem), k in contagem.most_common(12):
            print("    %-32s %4d  (%s)" % (nome, k, origem))
            # Um nome conta para o arquivo quando o separa de ao menos um quarto
            # dos outros.
            if k * 4 >= len(outros):
                RANKING[(nome, origem)].add(f)


PROPRIOS = namespaces_proprios()
grupos, ultimos, sozinhos = collections.OrderedDict(), [], []
for alvo, fontes in alvos.items():
    dados = {f: analisa(alvo, f) for f in fontes}
    lista = []  # [(arquivos, tem_using)]
    # Os mais difíceis de acomodar primeiro: menos grupos e mais cheios.
    livres = [f for f in fontes if not dados[f].motivos]
    grau = {f: sum(1 for o in livres if o != f and (conflito(dados[f], dados[o]) or conflito(dados[o], dados[f])))
            for f in livres}
    for f in sorted(fontes, key=lambda f: (-grau.get(f, 0), f)):
        motivos, com_using = dados[f].motivos, dados[f].usa_using
        if motivos:
            sozinhos.append((f, ", ".join(motivos)))
            continue
        for g in lista:
            if len(g[0]) >= TAMANHO or (com_using and g[1]):
                continue
            if any(conflito(dados[f], dados[o]) or conflito(dados[o], dados[f]) for o in g[0]):
                continue
            g[0].append(f)
            g[1] = g[1] or com_using
            break
        else:
            lista.append([[f], com_using])
        if com_using:
            ultimos.append(f)
    # Quem ficou sozinho (os grupos compatíveis já cheios, ou só veio depois
    # gente que não combina) tenta de novo: primeiro com outro sozinho, depois
    # num grupo com até metade a mais do tamanho. Compilar sozinho custa muito
    # mais que um grupo um pouco maior.
    for g in [g for g in lista if len(g[0]) == 1]:
        if len(g[0]) != 1:
            continue    # já recebeu outro sozinho
        f, com_using = g[0][0], g[1]
        for destino in [d for d in lista if len(d[0]) == 1 and d is not g] + [d for d in lista if len(d[0]) > 1]:
            if not destino[0] or len(destino[0]) >= TAMANHO + TAMANHO // 2 or (com_using and destino[1]):
                continue
            if any(conflito(dados[f], dados[o]) or conflito(dados[o], dados[f]) for o in destino[0]):
                continue
            destino[0].append(f)
            destino[1] = destino[1] or com_using
            g[0].clear()
            break
    lista = [g for g in lista if g[0]]
    if MOTIVOS:
        diagnostico(alvo, dados, livres, lista)
    n = 0
    for arquivos, _ in lista:
        if len(arquivos) > 1:
            n += 1
            grupos["%s_%d" % (alvo, n)] = sorted(arquivos, key=fontes.index)
        else:
            sozinhos.append((arquivos[0], "sem par"))

ultimos = [f for f in ultimos if any(f in g for g in grupos.values())]
with open(os.environ.get("BALVEX_GRUPOS_SAIDA", "cmake/GruposUnity.cmake"), "w") as saida:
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

if _ctags_mudou:
    with open(_CACHE_CTAGS, "w") as c:
        json.dump(_ctags, c)

if MOTIVOS:
    print("\nNomes que mais deixam arquivos sozinhos:")
    for (nome, origem), arquivos in sorted(RANKING.items(), key=lambda x: (-len(x[1]), x[0])):
        print("  %3d  %-32s (%s): %s" % (len(arquivos), nome, origem, " ".join(sorted(arquivos))))

total = sum(len(v) for v in alvos.values())
agrupados = sum(len(v) for v in grupos.values())
print("%d arquivos, %d em %d grupos, %d sozinhos" % (total, agrupados, len(grupos), total - agrupados))
for f, motivo in sozinhos:
    if motivo != "sem par":
        print("  sozinho: %s (%s)" % (f, motivo))
