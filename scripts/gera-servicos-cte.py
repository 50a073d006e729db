#!/usr/bin/env python3
"""Gera a tabela de serviços do CT-e embutida no programa.

Escreve fiscal/cte/DoxCTeServicos.cpp com o texto INI da tabela
("DoxCTeServicos"):

  [CTe_MG_P]                       CTe _ autorizadora _ P (produção) / H (homologação)
  CTeStatusServico_4.00=https://...
  URL-QRCode=...
  SOAP=1.1                         versão do SOAP que a autorizadora fala (sem a chave: 1.2)
  [CTeOS_MG_P]                     modelo _ UF _ ambiente
  Usar=CTe_MG_P                    a autorizadora do estado

Os endereços das autorizadoras próprias de MG, MS, MT e PR vêm da lista
cte-4.00-mg-ms-mt-pr.csv (data/referencia/, copiada por scripts/copia-dados.sh;
colunas autorizador;ambiente;servico;url;soap). O endereço de um serviço é o
da lista sem o "?wsdl" do fim (o pedido vai ao serviço, não à descrição dele).
Os da SVRS, de SP e do Ambiente Nacional são os publicados, escritos abaixo.

Uso: scripts/gera-servicos-cte.py [caminho/cte-4.00-mg-ms-mt-pr.csv] [saida.cpp]
"""
import csv
import os
import sys

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CSV_PADRAO = os.path.join(RAIZ, 'data', 'referencia', 'cte-4.00-mg-ms-mt-pr.csv')
SAIDA_PADRAO = os.path.join(RAIZ, 'fiscal', 'cte', 'DoxCTeServicos.cpp')

# Nome na lista -> chave da tabela (serviço e versão do leiaute), na ordem da tabela.
SERVICOS = [
    ('CTeStatusServicoV4', 'CTeStatusServico_4.00'),
    ('CTeRecepcaoSincV4', 'CTeRecepcaoSinc_4.00'),
    ('CTeRecepcaoOSV4', 'CTeRecepcaoOS_4.00'),
    ('CTeRecepcaoGTVeV4', 'CTeRecepcaoGTVe_4.00'),
    ('CTeRecepcaoSimpV4', 'CTeRecepcaoSimp_4.00'),
    ('CTeConsultaV4', 'CTeConsultaProtocolo_4.00'),
    ('CTeRecepcaoEventoV4', 'RecepcaoEvento_4.00'),
    ('QRCode', 'URL-QRCode'),
]
AMBIENTES = [('producao', 'P'), ('homologacao', 'H')]
PROPRIAS = ['MG', 'MS', 'MT', 'PR']

UFS = ['AC', 'AL', 'AM', 'AP', 'BA', 'CE', 'DF', 'ES', 'GO', 'MA', 'MG', 'MS', 'MT', 'PA', 'PB',
       'PE', 'PI', 'PR', 'RJ', 'RN', 'RO', 'RR', 'RS', 'SC', 'SE', 'SP', 'TO', 'SVC-RS', 'SVC-SP', 'AN']
MODELOS = ['CTe', 'CTeOS', 'GTVe', 'CTeSimp']

FIXAS = [
    ('CTe_SVRS_P', [
        ('CTeStatusServico_4.00', 'https://cte.svrs.rs.gov.br/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx'),
        ('CTeRecepcaoSinc_4.00', 'https://cte.svrs.rs.gov.br/ws/CTeRecepcaoSincV4/CTeRecepcaoSincV4.asmx'),
        ('CTeRecepcaoOS_4.00', 'https://cte.svrs.rs.gov.br/ws/CTeRecepcaoOSV4/CTeRecepcaoOSV4.asmx'),
        ('CTeRecepcaoGTVe_4.00', 'https://cte.svrs.rs.gov.br/ws/CTeRecepcaoGTVeV4/CTeRecepcaoGTVeV4.asmx'),
        ('CTeRecepcaoSimp_4.00', 'https://cte.svrs.rs.gov.br/ws/CTeRecepcaoSimpV4/CTeRecepcaoSimpV4.asmx'),
        ('CTeConsultaProtocolo_4.00', 'https://cte.svrs.rs.gov.br/ws/CTeConsultaV4/CTeConsultaV4.asmx'),
        ('RecepcaoEvento_4.00', 'https://cte.svrs.rs.gov.br/ws/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx'),
        ('URL-QRCode', 'https://dfe-portal.svrs.rs.gov.br/cte/qrCode'),
    ]),
    ('CTe_SVRS_H', [
        ('CTeStatusServico_4.00', 'https://cte-homologacao.svrs.rs.gov.br/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx'),
        ('CTeRecepcaoSinc_4.00', 'https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoSincV4/CTeRecepcaoSincV4.asmx'),
        ('CTeRecepcaoOS_4.00', 'https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoOSV4/CTeRecepcaoOSV4.asmx'),
        ('CTeRecepcaoGTVe_4.00', 'https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoGTVeV4/CTeRecepcaoGTVeV4.asmx'),
        ('CTeRecepcaoSimp_4.00', 'https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoSimpV4/CTeRecepcaoSimpV4.asmx'),
        ('CTeConsultaProtocolo_4.00', 'https://cte-homologacao.svrs.rs.gov.br/ws/CTeConsultaV4/CTeConsultaV4.asmx'),
        ('RecepcaoEvento_4.00', 'https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx'),
        ('URL-QRCode', 'https://dfe-portal.svrs.rs.gov.br/cte/qrCode'),
    ]),
    ('CTe_SP_P', [
        ('CTeStatusServico_4.00', 'https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeStatusServicoV4.asmx'),
        ('CTeRecepcaoSinc_4.00', 'https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoSincV4.asmx'),
        ('CTeRecepcaoOS_4.00', 'https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoOSV4.asmx'),
        ('CTeRecepcaoGTVe_4.00', 'https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoGTVeV4.asmx'),
        ('CTeConsultaProtocolo_4.00', 'https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeConsultaV4.asmx'),
        ('RecepcaoEvento_4.00', 'https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoEventoV4.asmx'),
        ('URL-QRCode', 'https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode'),
    ]),
    ('CTe_SP_H', [
        ('CTeStatusServico_4.00', 'https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeStatusServicoV4.asmx'),
        ('CTeRecepcaoSinc_4.00', 'https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoSincV4.asmx'),
        ('CTeRecepcaoOS_4.00', 'https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoOSV4.asmx'),
        ('CTeRecepcaoGTVe_4.00', 'https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoGTVeV4.asmx'),
        ('CTeConsultaProtocolo_4.00', 'https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeConsultaV4.asmx'),
        ('RecepcaoEvento_4.00', 'https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoEventoV4.asmx'),
        ('URL-QRCode', 'https://homologacao.nfe.fazenda.sp.gov.br/CTeConsulta/qrCode'),
    ]),
    ('CTe_AN_P', [
        ('RecepcaoEventoAN_4.00', 'https://www1.cte.fazenda.gov.br/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx'),
        ('CTeDistribuicaoDFe_1.00', 'https://www1.cte.fazenda.gov.br/CTeDistribuicaoDFe/CTeDistribuicaoDFe.asmx'),
    ]),
    ('CTe_AN_H', [
        ('RecepcaoEventoAN_4.00', 'https://hom1.cte.fazenda.gov.br/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx'),
        ('CTeDistribuicaoDFe_1.00', 'https://hom1.cte.fazenda.gov.br/CTeDistribuicaoDFe/CTeDistribuicaoDFe.asmx'),
    ]),
]


def autorizadora(uf):
    if uf in ('SP', 'SVC-SP'):
        return 'SP'
    if uf == 'AN':
        return 'AN'
    if uf in PROPRIAS:
        return uf
    return 'SVRS'


def endereco(url):
    url = url.strip()
    if url.lower().endswith('?wsdl'):
        url = url[:-5]
    return url


def le_lista(caminho):
    """{(autorizador, letra): ([(chave, url)], soap)} a partir da lista."""
    nomes = dict(SERVICOS)
    lidos = {}
    with open(caminho, encoding='utf-8', newline='') as f:
        for linha in csv.DictReader(f, delimiter=';'):
            uf = linha['autorizador'].strip()
            letra = dict(AMBIENTES)[linha['ambiente'].strip()]
            servico = linha['servico'].strip()
            if uf not in PROPRIAS or servico not in nomes:
                raise SystemExit('linha inesperada na lista: %r' % linha)
            chaves, soap = lidos.setdefault((uf, letra), ({}, set()))
            chaves[nomes[servico]] = endereco(linha['url'])
            soap.add(linha['soap'].strip())
    r = {}
    for uf in PROPRIAS:
        for _, letra in AMBIENTES:
            if (uf, letra) not in lidos:
                raise SystemExit('a lista não tem %s/%s' % (uf, letra))
            chaves, soap = lidos[(uf, letra)]
            if len(soap) != 1 or soap & {'1.1', '1.2'} != soap:
                raise SystemExit('versão de SOAP inválida em %s/%s: %r' % (uf, letra, soap))
            ordem = [(k, chaves[k]) for _, k in SERVICOS if k in chaves]
            r[(uf, letra)] = (ordem, soap.pop())
    return r


def secao(linhas, nome, chaves):
    linhas.append('[%s]' % nome)
    for k, v in chaves:
        if '\n' in v or '\r' in v or not v:
            raise SystemExit('endereço inválido em %s/%s' % (nome, k))
        linhas.append('%s=%s' % (k, v))
    linhas.append('')


def principal():
    origem = sys.argv[1] if len(sys.argv) > 1 else CSV_PADRAO
    saida = sys.argv[2] if len(sys.argv) > 2 else SAIDA_PADRAO
    proprias = le_lista(origem)

    linhas = [
        '; Tabela de serviços do CT-e (modelos 57, 64 e 67).',
        '; Gerada por scripts/gera-servicos-cte.py; não editar à mão.',
        '',
    ]
    for modelo in MODELOS:
        for uf in UFS:
            for _, letra in AMBIENTES:
                nome = '%s_%s_%s' % (modelo, uf, letra)
                alvo = 'CTe_%s_%s' % (autorizadora(uf), letra)
                if nome != alvo:
                    secao(linhas, nome, [('Usar', alvo)])
    for nome, chaves in FIXAS:
        secao(linhas, nome, chaves)
    for uf in PROPRIAS:
        for _, letra in AMBIENTES:
            chaves, soap = proprias[(uf, letra)]
            if soap != '1.2':
                chaves = chaves + [('SOAP', soap)]
            secao(linhas, 'CTe_%s_%s' % (uf, letra), chaves)

    texto = '\n'.join(linhas)
    if ')DOXINI"' in texto:
        raise SystemExit('delimitador presente no texto')
    with open(saida, 'w', encoding='utf-8') as f:
        f.write('// Gerado por scripts/gera-servicos-cte.py a partir de cte-4.00-mg-ms-mt-pr.csv; não editar à mão.\n')
        f.write('#include "fiscal/cte/DoxCTeServicos.h"\n\n')
        f.write('namespace cte {\n\n')
        f.write('namespace {\n\n')
        f.write('const char Tabela[] = R"DOXINI(\n%s)DOXINI";\n\n' % texto)
        f.write('} // namespace\n\n')
        f.write('QByteArray DoxCTeServicosIni()\n{\n')
        f.write('    // Sem a quebra de linha que abre o literal.\n')
        f.write('    return QByteArray(Tabela + 1);\n}\n\n')
        f.write('} // namespace cte\n')
    print('%s: %d linhas' % (saida, len(linhas)))


if __name__ == '__main__':
    principal()
