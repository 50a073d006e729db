#pragma once
// Carregadores das tabelas de referência (municípios, NCM, IBPT, CEST, ANP,
// CBENEF, CFOP, CENQ_IPI, cClassTrib e contabilidades) a partir dos arquivos
// de ".\data". Operam sobre um TQuorDB (a sua Query, a sua Conexao e o seu
// Progresso); quando o arquivo falta, pedem o download ao serviço.
//
// Cada um devolve true quando a tabela foi carregada e false quando o
// arquivo faltava e não pôde ser baixado. Erros levantam EQuor. O arquivo
// que falta é pedido pelo serviço dado (o da partida, com o prazo único
// dela); sem serviço, por um só daquela carga.
//
// A troca das linhas é uma transação só: apagar as antigas e inserir as do
// arquivo. Uma linha com erro desfaz tudo e as linhas antigas ficam; sem
// arquivo nada é apagado.
#include <QByteArray>

class TQuorApi;
class TQuorDB;

bool CriaMunicipios(TQuorDB& db, TQuorApi* api = nullptr);
bool CriaNCM(TQuorDB& db, TQuorApi* api = nullptr);
bool CriaIBPT(TQuorDB& db, TQuorApi* api = nullptr);
bool CriaCEST(TQuorDB& db, TQuorApi* api = nullptr);
bool CriaANP(TQuorDB& db, TQuorApi* api = nullptr);
bool CriaCBENEF(TQuorDB& db, TQuorApi* api = nullptr);
bool CriaCFOP(TQuorDB& db, TQuorApi* api = nullptr);
bool CriaCENQ_IPI(TQuorDB& db, TQuorApi* api = nullptr);
bool CriaCCLASSTRIB(TQuorDB& db, TQuorApi* api = nullptr);
bool CriaContabilidades(TQuorDB& db, TQuorApi* api = nullptr);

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
