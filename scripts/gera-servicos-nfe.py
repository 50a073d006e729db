#!/usr/bin/env python3
"""Gera a tabela de serviços da NF-e/NFC-e embutida no programa.

Lê a lista oficial dos endereços dos web services (nfe-webservices.json, de
data/referencia/, copiado por scripts/copia-dados.sh) e escreve fiscal/nfe/DoxNFeServicos.cpp com o texto INI da
tabela ("DoxNFeServicos"):

  [NFe_SP_P]                      modelo _ UF _ P (produção) / H (homologação)
  NfeStatusServico_4.00=https://...
  Usar=NFe_SVRS_P                 estado atendido por um autorizador compartilhado
  URL-QRCode=...                  endereços de consulta de cada estado (NFC-e)

Um estado cujos serviços são exatamente os de SVRS ou de SVAN ganha só
"Usar" (e os seus endereços de consulta); os demais ganham seção própria.
Uma NFC-e de estado sem serviços na lista usa SVRS.

Uso: scripts/gera-servicos-nfe.py [caminho/nfe-webservices.json] [saida.cpp]
"""
import json
import os
import sys

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
JSON_PADRAO = os.path.join(RAIZ, 'data', 'referencia', 'nfe-webservices.json')
SAIDA_PADRAO = os.path.join(RAIZ, 'fiscal', 'nfe', 'DoxNFeServicos.cpp')

# Nome na lista -> chave da tabela (serviço e versão do leiaute).
SERVICOS = [
    ('NFeStatusServico', 'NfeStatusServico_4.00'),
    ('NFeAutorizacao', 'NFeAutorizacao_4.00'),
    ('NFeRetAutorizacao', 'NFeRetAutorizacao_4.00'),
    ('NFeConsultaProtocolo', 'NfeConsultaProtocolo_4.00'),
    ('NFeInutilizacao', 'NfeInutilizacao_4.00'),
    ('NFeRecepcaoEvento', 'RecepcaoEvento_4.00'),
    ('NFeConsultaCadastro', 'NfeConsultaCadastro_4.00'),
    ('CscNFCe', 'AdministrarCSCNFCe_1.00'),
    ('RecepcaoEPEC', 'EventoEPEC_1.00'),
    ('EPECStatusServico', 'EPECStatusServico_1.00'),
]
NOMES_SERVICO = {nome for nome, _ in SERVICOS}

AMBIENTES = [('producao', 'P'), ('homologacao', 'H')]

UFS = ['AC', 'AL', 'AM', 'AP', 'BA', 'CE', 'DF', 'ES', 'GO', 'MA', 'MG', 'MS', 'MT', 'PA', 'PB',
       'PE', 'PI', 'PR', 'RJ', 'RN', 'RO', 'RR', 'RS', 'SC', 'SE', 'SP', 'TO']

# Ambiente Nacional: a lista traz em "AN" uma cópia dos endereços de SVAN e não
# traz a distribuição de DF-e. Estes são os serviços publicados do Ambiente
# Nacional (recepção de eventos de manifestação e distribuição de DF-e).
AMBIENTE_NACIONAL = {
    'P': [
        ('RecepcaoEvento_4.00', 'https://www.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx'),
        ('NFeDistribuicaoDFe_1.01', 'https://www1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx'),
    ],
    'H': [
        ('RecepcaoEvento_4.00', 'https://hom1.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx'),
        ('NFeDistribuicaoDFe_1.01', 'https://hom1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx'),
    ],
}


def servicos(entrada, sem_cadastro=False):
    """Serviços com endereço, na ordem de SERVICOS: lista de (chave, url)."""
    r = []
    for nome, chave in SERVICOS:
        url = (entrada.get(nome) or '').strip()
        if not url or (sem_cadastro and nome == 'NFeConsultaCadastro'):
            continue
        r.append((chave, url))
    return r


def consultas(modelo, entrada):
    r = []
    qr = (entrada.get('NFeConsultaQR') or '').strip()
    chave = (entrada.get('urlChave') or '').strip()
    if qr:
        r.append(('URL-QRCode', qr))
    if chave:
        if modelo == 'NFCe':
            r.append(('URL-ConsultaNFCe', chave))
            r.append(('URL-ConsultaNFCe_2.00', chave))
        else:
            r.append(('URL-ConsultaNFe', chave))
    return r


def secao(linhas, nome, chaves):
    linhas.append('[%s]' % nome)
    for k, v in chaves:
        if '\n' in v or '\r' in v:
            raise SystemExit('endereço com quebra de linha em %s/%s' % (nome, k))
        linhas.append('%s=%s' % (k, v))
    linhas.append('')


def gera_modelo(linhas, dados, codigo, prefixo, compartilhadas, padrao):
    tabela = dados[codigo]
    for uf in UFS:
        for amb, letra in AMBIENTES:
            entrada = tabela.get(uf, {}).get(amb, {})
            proprios = servicos(entrada)
            destino = None
            if not proprios:
                destino = padrao
            else:
                for nome, chave_json in compartilhadas:
                    if proprios == servicos(tabela[chave_json][amb]):
                        destino = nome
                        break
            chaves = consultas(prefixo, entrada)
            if destino:
                chaves = [('Usar', '%s_%s_%s' % (prefixo, destino, letra))] + chaves
            else:
                chaves = proprios + chaves
            secao(linhas, '%s_%s_%s' % (prefixo, uf, letra), chaves)


def principal():
    origem = sys.argv[1] if len(sys.argv) > 1 else JSON_PADRAO
    saida = sys.argv[2] if len(sys.argv) > 2 else SAIDA_PADRAO
    with open(origem, encoding='utf-8') as f:
        dados = json.load(f)

    linhas = [
        '; Tabela de serviços da NF-e (modelo 55) e da NFC-e (modelo 65).',
        '; Fonte: ' + dados.get('source', 'lista oficial dos web services'),
        '; Gerada por scripts/gera-servicos-nfe.py; não editar à mão.',
        '',
    ]

    # NF-e
    d55 = dados['55']
    svc_rs = d55['SVCRS'].get('mod55', d55['SVCRS'])
    gera_modelo(linhas, dados, '55', 'NFe', [('SVRS', 'SVRS'), ('SVAN', 'SVAN')], None)
    for amb, letra in AMBIENTES:
        secao(linhas, 'NFe_SVRS_%s' % letra, servicos(d55['SVRS'][amb]))
        secao(linhas, 'NFe_SVAN_%s' % letra, servicos(d55['SVAN'][amb]))
        secao(linhas, 'NFe_SVC-AN_%s' % letra, servicos(d55['SVCAN'][amb], sem_cadastro=True))
        secao(linhas, 'NFe_SVC-RS_%s' % letra, servicos(svc_rs[amb], sem_cadastro=True))
        secao(linhas, 'NFe_AN_%s' % letra, AMBIENTE_NACIONAL[letra])

    # NFC-e
    d65 = dados['65']
    gera_modelo(linhas, dados, '65', 'NFCe', [('SVRS', 'SVRS')], 'SVRS')
    for amb, letra in AMBIENTES:
        secao(linhas, 'NFCe_SVAN_%s' % letra, [])
        secao(linhas, 'NFCe_SVRS_%s' % letra, servicos(d65['SVRS'][amb]))

    texto = '\n'.join(linhas)
    if ')DOXINI"' in texto:
        raise SystemExit('delimitador presente no texto')
    with open(saida, 'w', encoding='utf-8') as f:
        f.write('// Gerado por scripts/gera-servicos-nfe.py a partir de nfe-webservices.json; não editar à mão.\n')
        f.write('#include "fiscal/nfe/DoxNFeServicos.h"\n\n')
        f.write('namespace {\n\n')
        f.write('const char Tabela[] = R"DOXINI(\n%s)DOXINI";\n\n' % texto)
        f.write('} // namespace\n\n')
        f.write('QByteArray DoxNFeServicosIni()\n{\n')
        f.write('    // Sem a quebra de linha que abre o literal.\n')
        f.write('    return QByteArray(Tabela + 1);\n}\n')
    print('%s: %d linhas' % (saida, len(linhas)))


if __name__ == '__main__':
    principal()
