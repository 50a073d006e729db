#pragma once
// Carregadores das tabelas de referência (municípios, NCM, IBPT, CEST, ANP,
// CBENEF, CFOP, CENQ_IPI, cClassTrib e contabilidades) a partir dos arquivos
// de ".\data". Operam sobre um TQuorDB (a sua Query, a sua Conexao e o seu
// Progresso); quando o arquivo falta, pedem o download ao serviço.
//
// Cada um devolve true quando a tabela foi carregada e false quando o
// arquivo faltava e não pôde ser baixado. Erros levantam EQuor.
//
// A troca das linhas é uma transação só: apagar as antigas e inserir as do
// arquivo. Uma linha com erro desfaz tudo e as linhas antigas ficam; sem
// arquivo nada é apagado.
#include <QByteArray>

class TQuorDB;

bool CriaMunicipios(TQuorDB& db);
bool CriaNCM(TQuorDB& db);
bool CriaIBPT(TQuorDB& db);
bool CriaCEST(TQuorDB& db);
bool CriaANP(TQuorDB& db);
bool CriaCBENEF(TQuorDB& db);
bool CriaCFOP(TQuorDB& db);
bool CriaCENQ_IPI(TQuorDB& db);
bool CriaCCLASSTRIB(TQuorDB& db);
bool CriaContabilidades(TQuorDB& db);

// As tabelas que vão dentro do programa (municípios e CFOP) chegam ao banco
// de quem atualiza o programa: uma vez por versão de cada tabela (a marca
// fica no CONFIG), os códigos novos entram e os títulos mudam, sem apagar as
// linhas que só o banco tem; o arquivo de ".\data" mais velho que o
// programa é trocado pela tabela dele. Tabela vazia fica para a carga do
// arquivo. Erros levantam EQuor.
void AtualizaTabelasDoPrograma(TQuorDB& db);

// A tabela de municípios que acompanha o programa, no formato de
// ".\data\municipios.csv" (gravada lá quando o arquivo falta).
QByteArray MunicipiosPadrao();
// A tabela oficial de CFOP que acompanha o programa, no formato de
// ".\data\CFOP.txt" (gravada lá quando o arquivo falta).
QByteArray CFOPPadrao();
