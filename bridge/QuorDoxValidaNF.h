#pragma once
// Conferência de uma NF gravada antes de montar e transmitir: as regras que
// mais levam à rejeição na SEFAZ e as configurações da empresa de que a nota
// precisa. Junta todas as regras quebradas numa mensagem só.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class INF;
class INFItem;
struct TListasNF;

// true sem regra quebrada (mensagem vazia); senão "A NF não pode ser
// transmitida:", duas quebras e uma linha (terminada em CR LF) por regra.
bool ValidaNF(const std::shared_ptr<INF>& nf, QString& mensagem);
// O mesmo, com os itens da nota já carregados (INFItemModel::itens), para
// quem lê a nota uma vez só e a usa também na montagem.
bool ValidaNF(const std::shared_ptr<INF>& nf, const std::vector<std::shared_ptr<INFItem>>& itensNF, QString& mensagem);
// Com os pagamentos, duplicatas e referências já lidos (LeDadosNF); nulo: lê.
bool ValidaNF(const std::shared_ptr<INF>& nf, const std::vector<std::shared_ptr<INFItem>>& itensNF,
              const TListasNF* listas, QString& mensagem);

// Regras do local de retirada ou de entrega ("retirada"/"entrega"); só com
// o logradouro preenchido.
void ValidaLocal(QStringList& lista, const QString& nome, const QString& cnpjCpf, const QString& ie,
                 const QString& xLgr, const QString& nro, const QString& xBairro, const QString& xMun, const QString& uf,
                 int cMun);

// Todos os CFOP (só os dígitos) são de retorno que dispensa o documento de
// origem (1201, 1202, 1410, 1411, 5921, 6921); lista vazia: false.
bool DispensaReferencia(const QStringList& cfops);
