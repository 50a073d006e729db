#pragma once
// Montagem do documento do motor da NF-e a partir das linhas gravadas da NF
// (cabeçalho, itens com os impostos, referenciados, transporte, cobrança,
// pagamentos, informações adicionais e o responsável técnico).
#include <QDateTime>
#include <QStringList>

#include <memory>
#include <vector>

class INF;
class INFItem;
class TDoxNFe;
class TQuorDB;
struct TListasNF;

// Acrescenta à lista do componente (já preparado por ConfiguraNFe) o
// documento da NF, com a emissão dada.
void PreencheNFe(TDoxNFe& nfe, const std::shared_ptr<INF>& nf, const QDateTime& emissao);
// O mesmo, com os itens da nota já carregados (INFItemModel::itens).
void PreencheNFe(TDoxNFe& nfe, const std::shared_ptr<INF>& nf, const std::vector<std::shared_ptr<INFItem>>& itensNF,
                 const QDateTime& emissao);
// Com as listas da nota já lidas (LeDadosNF); nulo: lê cada uma.
void PreencheNFe(TDoxNFe& nfe, const std::shared_ptr<INF>& nf, const std::vector<std::shared_ptr<INFItem>>& itensNF,
                 const TListasNF* listas, const QDateTime& emissao);

// Responsável técnico do CONFIG ("RESP_TEC_CNPJ", "RESP_TEC_CONTATO",
// "RESP_TEC_EMAIL", "RESP_TEC_FONE"), sem espaços nas pontas; os quatro
// vazios quando faltam ou o banco falha. Com db, na conexão de quem chama.
QStringList RespTecConfigurado(TQuorDB* db);
// Os quatro campos do CONFIG do responsável técnico, na ordem acima.
QStringList CamposRespTec();
// Valores dos campos do CONFIG (nomes já normalizados, em maiúsculas) numa
// consulta só, na ordem dos campos e sem espaços nas pontas; vazios quando
// faltam ou quando o banco falha. Com conexao, na transação de quem chama,
// num comando próprio (as consultas abertas dela ficam como estão); sem ela,
// numa conexão própria.
QStringList ValoresDoConfig(const QStringList& campos, TQuorDB* conexao);

// Código numérico de 8 dígitos da chave: 3 x número (mod 10^8), pulando o
// próprio número e os 20 códigos proibidos.
int GeraCodigoNumerico(int numero);
// Regime 2/3 ou um dos CST aceitos no Simples (2, 15, 53, 61): ICMS próprio
// em 0, 10, 20, 51, 70, 90 e ST em 10, 30, 70, 90. Senão (CSOSN): próprio
// só em 900 e ST em 201, 202, 203, 900.
void ClassificaCSTICMS(int regime, int codigo, bool& proprio, bool& st);
bool CSTPisCofinsTributado(int cst);
bool PagamentoExigeCartao(int tPag);
