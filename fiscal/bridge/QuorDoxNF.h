#pragma once
// Operações da ponte sobre uma NF gravada e a ligação delas com o
// controlador de NF (IPonteNF).
class TDoxNFe;
struct TRetornoNF;

#include <exception>

// Resposta do envio (protocolo do primeiro documento, senão a do lote).
void LeRetornoNF(TDoxNFe& nfe, TRetornoNF& retorno);
// Resultado depois de uma exceção do envio.
void FalhaTransmissaoNF(TDoxNFe* nfe, const std::exception& e, TRetornoNF& retorno);
// Depois de um resultado incerto, pergunta à SEFAZ pela chave e adota a
// autorização achada (só com o mesmo digest do documento enviado).
void ConfirmaPorConsultaNF(TDoxNFe* nfe, TRetornoNF& retorno);

// Registra a ponte para o controlador de NF.
void RegistraPonteNF();
