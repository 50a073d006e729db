#!/usr/bin/env python3
"""Mostra o grafo de inclusões entre as pastas do código do programa.

Rodar da raiz do repositório (ou de qualquer lugar):
    scripts/grafo-pastas.py            # pastas do programa
    scripts/grafo-pastas.py tests      # outras pastas, relativas à raiz

Cada linha "origem -> destino  N" diz que N #include "..." de arquivos da
pasta origem apontam para arquivos da pasta destino (a pasta é a do arquivo:
issuing/nfe, fiscal/bridge...). Depois vêm os ciclos: cada grupo de pastas
que se alcançam umas às outras, com um caminho de exemplo que volta ao
início. Sai com 1 quando há ciclo, 0 quando não há.
"""
import collections
import os
import re
import sys

PASTAS_PROGRAMA = ["app", "data", "fiscal", "issuing", "masterdata", "platform", "pos", "purchases",
                   "restaurant", "widgets", "bridge"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)

raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def fontes(pastas):
    for pasta in pastas:
        for dirpath, _, arquivos in os.walk(os.path.join(raiz, pasta)):
            for a in sorted(arquivos):
                if a.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(dirpath, a), raiz)


def pasta_de(caminho):
    return os.path.dirname(caminho) or "."


def destino(arquivo, incluido):
    """Caminho (relativo à raiz) do arquivo incluído, ou None fora do projeto."""
    for candidato in (os.path.join(os.path.dirname(arquivo), incluido), incluido):
        candidato = os.path.normpath(candidato)
        if os.path.isfile(os.path.join(raiz, candidato)):
            return candidato
    return None


def arestas(pastas):
    contagem = collections.Counter()
    for arquivo in fontes(pastas):
        with open(os.path.join(raiz, arquivo), encoding="utf-8", errors="replace") as f:
            texto = f.read()
        for incluido in INCLUDE.findall(texto):
            alvo = destino(arquivo, incluido)
            if alvo is None:
                continue
            de, para = pasta_de(arquivo), pasta_de(alvo)
            if de != para:
                contagem[(de, para)] += 1
    return contagem


def componentes(vizinhos, nos):
    """Componentes fortemente conexos (Tarjan, sem recursão)."""
    indice, baixo, na_pilha, pilha, saida = {}, {}, set(), [], []
    contador = 0
    for inicio in nos:
        if inicio in indice:
            continue
        trabalho = [(inicio, iter(vizinhos[inicio]))]
        indice[inicio] = baixo[inicio] = contador
        contador += 1
        pilha.append(inicio)
        na_pilha.add(inicio)
        while trabalho:
            no, it = trabalho[-1]
            avancou = False
            for v in it:
                if v not in indice:
                    indice[v] = baixo[v] = contador
                    contador += 1
                    pilha.append(v)
                    na_pilha.add(v)
                    trabalho.append((v, iter(vizinhos[v])))
                    avancou = True
                    break
                if v in na_pilha:
                    baixo[no] = min(baixo[no], indice[v])
            if avancou:
                continue
            trabalho.pop()
            if trabalho:
                pai = trabalho[-1][0]
                baixo[pai] = min(baixo[pai], baixo[no])
            if baixo[no] == indice[no]:
                grupo = []
                while True:
                    v = pilha.pop()
                    na_pilha.discard(v)
                    grupo.append(v)
                    if v == no:
                        break
                saida.append(sorted(grupo))
    return saida


def ciclo_exemplo(vizinhos, grupo):
    """O caminho mais curto que sai da primeira pasta do grupo e volta a ela."""
    membros = set(grupo)
    inicio = grupo[0]
    anterior = {inicio: None}
    fila = collections.deque([inicio])
    while fila:
        no = fila.popleft()
        for v in vizinhos[no]:
            if v not in membros:
                continue
            if v == inicio:
                caminho = [no]
                while anterior[caminho[-1]] is not None:
                    caminho.append(anterior[caminho[-1]])
                return list(reversed(caminho)) + [inicio]
            if v not in anterior:
                anterior[v] = no
                fila.append(v)
    return grupo


def main():
    pastas = sys.argv[1:] or PASTAS_PROGRAMA
    contagem = arestas(pastas)
    vizinhos = collections.defaultdict(list)
    nos = set()
    for (de, para) in sorted(contagem):
        vizinhos[de].append(para)
        nos.update((de, para))

    largura = max((len(de) + len(para) for de, para in contagem), default=0) + 4
    for (de, para), n in sorted(contagem.items()):
        print(f"{(de + ' -> ' + para).ljust(largura)} {n:5d}")

    ciclos = [g for g in componentes(vizinhos, sorted(nos)) if len(g) > 1]
    print()
    if not ciclos:
        print("Nenhum ciclo entre as pastas.")
        return 0
    for grupo in sorted(ciclos):
        print(f"Ciclo entre {len(grupo)} pastas: {', '.join(grupo)}")
        print("  por exemplo: " + " -> ".join(ciclo_exemplo(vizinhos, grupo)))
    return 1


if __name__ == "__main__":
    sys.exit(main())
